#pragma once

#include <QDialog>

#include <array>
#include <memory>
#include <string>

#include "layouts/layout_size.h"
#include "ui/layout_page.h"

class QRadioButton;
class QWidget;
class HidPlatform;
class Prompter;
class MapFileChooser;
class KeyboardStatusLine;

// The main window: the five layout pages, one shown at a time, and the row of
// size radios under them.
class MainWindow : public QDialog {
    Q_OBJECT
public:
    // prompter: where message boxes go; nullptr shows real message boxes.
    // chooser: asks for key-map files; nullptr shows file dialogs.
    explicit MainWindow(HidPlatform& platform, Prompter* prompter = nullptr, QWidget* parent = nullptr,
                        MapFileChooser* chooser = nullptr);
    ~MainWindow() override;

    LayoutPage& Page(LayoutSize size);
    QRadioButton* SizeRadio(LayoutSize size) const;
    LayoutSize ShownSize() const { return m_Shown; }
    KeyboardStatusLine* StatusLine() const { return m_StatusLine; }
    void ShowSize(LayoutSize size);
    void ShowAbout();

    // File menu: the edits of both layers of the page shown, to and from a
    // key-map file. Failures are told in a message box; a file that cannot
    // be loaded leaves the page as it was.
    void SaveMap();
    void OpenMap();
    bool SaveMapTo(const std::string& path);
    bool OpenMapFrom(const std::string& path);

private:
    QWidget* m_Client;
    // Indexed by LayoutSize; made in the order 108, 120, 98, 87, 61 and
    // owned by m_Client.
    std::array<LayoutPage*, LayoutSizeCount> m_Pages{};
    std::array<QRadioButton*, LayoutSizeCount> m_SizeRadios{};
    std::unique_ptr<Prompter> m_OwnPrompter;
    Prompter& m_Prompt;
    std::unique_ptr<MapFileChooser> m_OwnChooser;
    MapFileChooser& m_Chooser;
    LayoutSize m_Shown = LayoutSize::Key120;
    KeyboardStatusLine* m_StatusLine = nullptr;
};
