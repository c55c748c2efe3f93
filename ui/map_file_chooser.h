#pragma once

#include <QString>

#include <functional>

class QWidget;

// Asks the user for a key-map file to open, a name to save under, or a name
// for a picture of the map. The window uses file dialogs; tests hand in the
// answers. The dialogs are opened, not run in a loop of their own: a choice
// returns at once, and chosen gets the path once the user picked one (never
// when the user cancelled, nor when the dialog went with its owner).
class MapFileChooser {
public:
    using Chosen = std::function<void(const QString& path)>;
    virtual ~MapFileChooser() = default;
    virtual void ChooseOpenPath(QWidget* owner, Chosen chosen) = 0;
    virtual void ChooseSavePath(QWidget* owner, Chosen chosen) = 0;
    // A name ending in .png, .svg or .pdf, which picks the format.
    virtual void ChooseExportPath(QWidget* owner, Chosen chosen) = 0;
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
    void ChooseOpenPath(QWidget* owner, Chosen chosen) override;
    void ChooseSavePath(QWidget* owner, Chosen chosen) override;
    void ChooseExportPath(QWidget* owner, Chosen chosen) override;
    void Succeeded(const QString& path) override;

    // Where the next dialog starts.
    QString StartFolder() const;

private:
    QString m_Folder;
};

// Whether folder lies in a kernel's pseudo filesystem (proc, sysfs, the
// devices), where no key map lives.
bool IsPseudoFilesystemFolder(const QString& folder);
