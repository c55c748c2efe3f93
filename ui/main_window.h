#pragma once

#include <QDialog>

#include <array>

#include "layouts/layout_size.h"
#include "ui/layout_pages.h"

class QRadioButton;
class QWidget;
class HidPlatform;
class Prompter;

// The main window: the five layout pages, one shown at a time, and the row of
// size radios under them.
class CQuilloDlg : public QDialog {
    Q_OBJECT
public:
    // prompter: where page message boxes go; nullptr shows real message boxes.
    explicit CQuilloDlg(HidPlatform& platform, Prompter* prompter = nullptr, QWidget* parent = nullptr);
    ~CQuilloDlg() override;

    LayoutPage& Page(LayoutSize size);
    QRadioButton* SizeRadio(LayoutSize size) const;
    LayoutSize ShownSize() const { return Shown; }
    void ShowSize(LayoutSize size);
    void ShowAbout();

private:
    QWidget* Client;
    // Declared, and so built, in the order 108, 120, 98, 87, 61.
    CDialog1 Page108;
    CDialog3 Page120;
    CDialog4 Page98;
    CDialog5 Page87;
    CDialog6 Page61;
    std::array<QRadioButton*, LayoutSizeCount> SizeRadios{};
    LayoutSize Shown = LayoutSize::Key120;
};
