/*
 * Shows the file dialogs for opening, saving and exporting, and picks the folder they start in.
 * Each request builds a dialog in StartFolder and hands it to OpenForOneFile, which returns at
 * once and passes on the picked path later, from the event loop. The remembered folder changes
 * only through Succeeded, so a path that is merely picked does not move the next dialog.
 */
#include "ui/map_file_chooser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <linux/magic.h>
#include <sys/vfs.h>

namespace {

QString NameFilters() {
    return QCoreApplication::translate("MapFileChooser", "Quillo key maps (*.json);;All files (*)");
}

// Opens dialog (deleted once closed); chosen gets the file picked.
void OpenForOneFile(QFileDialog* dialog, MapFileChooser::Chosen chosen) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With dialog as the context object, the connection and the stored callback go when the dialog
    // does. Cancelling ends here without a call to chosen.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen = std::move(chosen)](int result) {
        if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return;
        chosen(dialog->selectedFiles().front());
    });
    dialog->open();
}

void Ask(QWidget* owner, const QString& folder, bool save, MapFileChooser::Chosen chosen) {
    auto* dialog = new QFileDialog(owner,
                                   save ? QCoreApplication::translate("MapFileChooser", "Save Map")
                                        : QCoreApplication::translate("MapFileChooser", "Open Map"),
                                   folder, NameFilters());
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) dialog->setDefaultSuffix(QStringLiteral("json"));
    OpenForOneFile(dialog, std::move(chosen));
}

QString PictureFilters() {
    return QCoreApplication::translate("MapFileChooser",
                                       "PNG picture (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)");
}

}  // namespace

bool IsPseudoFilesystemFolder(const QString& folder) {
    // Resolves symbolic links, so a link into /proc is caught too. The result is empty for a path
    // that does not exist, hence the fallback to the cleaned text.
    const QString path = QFileInfo(folder).canonicalFilePath();
    const QString resolved = path.isEmpty() ? QDir::cleanPath(folder) : path;
    for (const QString& top : {QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev")}) {
        // The added slash keeps the match to whole names: /dev/pts matches, /devices does not.
        if (resolved == top || resolved.startsWith(top + QLatin1Char('/'))) return true;
    }
    struct statfs filesystem {};
    // The filesystem type also catches such mounts outside the three usual places. A folder that
    // cannot be queried counts as ordinary.
    if (statfs(QFile::encodeName(resolved).constData(), &filesystem) != 0) return false;
    switch (filesystem.f_type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case SECURITYFS_MAGIC: return true;
    default: return false;
    }
}

QString DialogMapFileChooser::StartFolder() const {
    // Checked again for each dialog, since the folder may have been removed or mounted over since
    // it was stored.
    if (!m_Folder.isEmpty() && QFileInfo(m_Folder).isDir() && !IsPseudoFilesystemFolder(m_Folder)) return m_Folder;
    return QDir::homePath();
}

void DialogMapFileChooser::Succeeded(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    // A pseudo filesystem folder leaves the earlier one remembered.
    if (!IsPseudoFilesystemFolder(folder)) m_Folder = folder;
}

void DialogMapFileChooser::ChooseOpenPath(QWidget* owner, Chosen chosen) {
    Ask(owner, StartFolder(), false, std::move(chosen));
}

void DialogMapFileChooser::ChooseSavePath(QWidget* owner, Chosen chosen) {
    Ask(owner, StartFolder(), true, std::move(chosen));
}

void DialogMapFileChooser::ChooseExportPath(QWidget* owner, Chosen chosen) {
    auto* dialog = new QFileDialog(owner, QCoreApplication::translate("MapFileChooser", "Export Picture"),
                                   StartFolder(), PictureFilters());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // A name without an ending gets the one of the chosen type.
    dialog->setDefaultSuffix(QStringLiteral("png"));
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString& filter) {
        const qsizetype star = filter.indexOf(QStringLiteral("*."));
        // Takes the three characters after "*.", so "SVG drawing (*.svg)" gives "svg"; an ending
        // of another length would not fit.
        if (star >= 0) dialog->setDefaultSuffix(filter.mid(star + 2, 3));
    });
    OpenForOneFile(dialog, std::move(chosen));
}
