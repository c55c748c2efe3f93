#pragma once

#include <QString>

#include <optional>

class QWidget;

// Asks the user for a key-map file to open or a name to save under. The
// window uses file dialogs; tests hand in the answers.
class MapFileChooser {
public:
    virtual ~MapFileChooser() = default;
    // Nothing when the user cancelled.
    virtual std::optional<QString> ChooseOpenPath(QWidget* owner) = 0;
    virtual std::optional<QString> ChooseSavePath(QWidget* owner) = 0;
};

// The usual file dialogs, starting in the folder used last.
class DialogMapFileChooser : public MapFileChooser {
public:
    std::optional<QString> ChooseOpenPath(QWidget* owner) override;
    std::optional<QString> ChooseSavePath(QWidget* owner) override;

private:
    QString m_Folder;
};
