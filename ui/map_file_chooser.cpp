#include "ui/map_file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

const QString NameFilters = QStringLiteral("Quillo key maps (*.json);;All files (*)");

std::optional<QString> Ask(QWidget* owner, QString& folder, bool save) {
    QFileDialog dialog(owner, save ? QStringLiteral("Save Map") : QStringLiteral("Open Map"),
                       folder.isEmpty() ? QDir::homePath() : folder, NameFilters);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) dialog.setDefaultSuffix(QStringLiteral("json"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = dialog.selectedFiles().front();
    folder = QFileInfo(path).absolutePath();
    return path;
}

}  // namespace

std::optional<QString> DialogMapFileChooser::ChooseOpenPath(QWidget* owner) { return Ask(owner, m_Folder, false); }

std::optional<QString> DialogMapFileChooser::ChooseSavePath(QWidget* owner) { return Ask(owner, m_Folder, true); }
