#pragma once

#include <QDialog>

#include <array>
#include <memory>
#include <string>

#include "layouts/layout_size.h"
#include "ui/layout_pages.h"

class QRadioButton;
class QWidget;
class HidPlatform;
class Prompter;
class MapFileChooser;

// The main window: the five layout pages, one shown at a time, and the row of
// size radios under them.
class CQuilloDlg : public QDialog {
    Q_OBJECT
public:
    // prompter: where message boxes go; nullptr shows real message boxes.
    // chooser: asks for key-map files; nullptr shows file dialogs.
    explicit CQuilloDlg(HidPlatform& platform, Prompter* prompter = nullptr, QWidget* parent = nullptr,
                        MapFileChooser* chooser = nullptr);
    ~CQuilloDlg() override;

    LayoutPage& Page(LayoutSize size);
    QRadioButton* SizeRadio(LayoutSize size) const;
    LayoutSize ShownSize() const { return Shown; }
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
    QWidget* Client;
    // Declared, and so built, in the order 108, 120, 98, 87, 61.
    CDialog1 Page108;
    CDialog3 Page120;
    CDialog4 Page98;
    CDialog5 Page87;
    CDialog6 Page61;
    std::array<QRadioButton*, LayoutSizeCount> SizeRadios{};
    std::unique_ptr<Prompter> OwnPrompter;
    Prompter& Prompt;
    std::unique_ptr<MapFileChooser> OwnChooser;
    MapFileChooser& Chooser;
    LayoutSize Shown = LayoutSize::Key120;
};
