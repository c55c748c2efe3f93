#pragma once

#include <QString>

#include <optional>

class QWidget;

// Asks the user for a key-map file to open, a name to save under, or a name
// for a picture of the map. The window uses file dialogs; tests hand in the
// answers.
class MapFileChooser {
public:
    virtual ~MapFileChooser() = default;
    // Nothing when the user cancelled.
    virtual std::optional<QString> ChooseOpenPath(QWidget* owner) = 0;
    virtual std::optional<QString> ChooseSavePath(QWidget* owner) = 0;
    // A name ending in .png, .svg or .pdf, which picks the format.
    virtual std::optional<QString> ChooseExportPath(QWidget* owner) = 0;
    // A path chosen was read or written: the next dialog may start there.
    // A path that failed is never told.
    virtual void Succeeded(const QString& path) = 0;
};

// The usual file dialogs, starting in the folder of the last file that was
// read or written, or in the home folder. Never in a pseudo filesystem
// (/proc, /sys, /dev): a file dialog that looks at the files there (their
// types, by reading them) can hang the whole window.
class DialogMapFileChooser : public MapFileChooser {
public:
    std::optional<QString> ChooseOpenPath(QWidget* owner) override;
    std::optional<QString> ChooseSavePath(QWidget* owner) override;
    std::optional<QString> ChooseExportPath(QWidget* owner) override;
    void Succeeded(const QString& path) override;

    // Where the next dialog starts.
    QString StartFolder() const;

private:
    QString m_Folder;
};

// Whether folder lies in a kernel's pseudo filesystem (proc, sysfs, the
// devices), where no key map lives.
bool IsPseudoFilesystemFolder(const QString& folder);
