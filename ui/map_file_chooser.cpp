/*
 * Runs a modal file dialog for each request and returns the chosen path, or nothing when it is
 * cancelled. Opening and saving a map share one helper, while exporting a picture sets up its own
 * dialog because its default ending follows the selected filter. All three start from and update
 * the same remembered folder, so a choice in one decides where the next begins.
 */
#include "ui/map_file_chooser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

QString NameFilters() {
    return QCoreApplication::translate("MapFileChooser", "Quillo key maps (*.json);;All files (*)");
}

// folder is input and output: empty starts in the home directory, and it changes only once a path
// is accepted, so cancelling keeps it.
std::optional<QString> Ask(QWidget* owner, QString& folder, bool save) {
    QFileDialog dialog(owner,
                       save ? QCoreApplication::translate("MapFileChooser", "Save Map")
                            : QCoreApplication::translate("MapFileChooser", "Open Map"),
                       folder.isEmpty() ? QDir::homePath() : folder, NameFilters());
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without an ending gets this one: "work" comes back as "work.json".
    if (save) dialog.setDefaultSuffix(QStringLiteral("json"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = dialog.selectedFiles().front();
    folder = QFileInfo(path).absolutePath();
    return path;
}

QString PictureFilters() {
    return QCoreApplication::translate("MapFileChooser",
                                       "PNG picture (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)");
}

}  // namespace

std::optional<QString> DialogMapFileChooser::ChooseOpenPath(QWidget* owner) { return Ask(owner, m_Folder, false); }

std::optional<QString> DialogMapFileChooser::ChooseSavePath(QWidget* owner) { return Ask(owner, m_Folder, true); }

std::optional<QString> DialogMapFileChooser::ChooseExportPath(QWidget* owner) {
    QFileDialog dialog(owner, QCoreApplication::translate("MapFileChooser", "Export Picture"),
                       m_Folder.isEmpty() ? QDir::homePath() : m_Folder, PictureFilters());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name without an ending gets the one of the chosen type.
    dialog.setDefaultSuffix(QStringLiteral("png"));
    // Takes exactly three characters after "*.", so "SVG drawing (*.svg)" gives "svg"; an ending
    // of another length in PictureFilters would come out wrong here.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        const qsizetype star = filter.indexOf(QStringLiteral("*."));
        if (star >= 0) dialog.setDefaultSuffix(filter.mid(star + 2, 3));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = dialog.selectedFiles().front();
    m_Folder = QFileInfo(path).absolutePath();
    return path;
}
