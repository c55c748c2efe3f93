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
};

// The usual file dialogs, starting in the folder used last.
class DialogMapFileChooser : public MapFileChooser {
public:
    std::optional<QString> ChooseOpenPath(QWidget* owner) override;
    std::optional<QString> ChooseSavePath(QWidget* owner) override;
    std::optional<QString> ChooseExportPath(QWidget* owner) override;

private:
    QString m_Folder;
};
