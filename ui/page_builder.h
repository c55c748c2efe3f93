#pragma once

#include <QString>

#include <array>
#include <string_view>
#include <vector>

#include "layouts/layout_size.h"
#include "layouts/page_key_table.h"
#include "layouts/size_layout.h"
#include "model/remap_editor.h"

class InertButtons;
class KeyboardView;
class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The widgets of one page, as made from its layout data.
struct PageWidgets {
    KeyboardView* BeforeKeys = nullptr;
    KeyboardView* AfterKeys = nullptr;
    std::array<QAbstractButton*, PageControlCount> Buttons{};  // by PageControl; the edits are below
    InertButtons* Inert = nullptr;                             // in layout order; none: no shown ones
    QLineEdit* VendorEdit = nullptr;                           // these three are hidden, made on first use
    QLineEdit* ProductEdit = nullptr;
    QPlainTextEdit* LogEdit = nullptr;
    QLabel* HintLine = nullptr;

    KeyboardView& Keys(KeyGroup group) const { return *(group == KeyGroup::Before ? BeforeKeys : AfterKeys); }
    QAbstractButton* Button(PageControl control) const { return Buttons[static_cast<std::size_t>(control)]; }
};

// What the hint line says while nothing is picked, and what a key of each
// group is for (its accessible description).
QString IdleHint();
QString KeyHelp(KeyGroup group);
// What a key-like button that belongs to no key array says when pressed,
// and its accessible description.
QString InertKeyHelp(const QString& caption);
// The accessible name of the frame around the layer radios.
QString LayerGroupName();
// A layer radio's caption while its layer has edits not yet written into
// the keyboard ("Fn Setup *"), and the radio's accessible description then.
QString LayerMarkedCaption(const QString& caption);
QString LayerUnwrittenDescription();

// Makes the upper keys' legend pictures ready, work that needs no font: the
// window does it while its fonts are still being got ready.
void PrepareKeyPictures();

// A property set on widgets that screen readers are not shown (frames whose
// names the widgets inside carry).
inline constexpr char NotForScreenReaders[] = "quillo_not_for_screen_readers";

// Makes the widgets of a page of one size as children of the page, placed,
// captioned and shown as the layout data says, in tab order: the upper
// keyboard, the lower keyboard, the two commands and the hint line, the rest
// of the strip, the inert keys. Nothing is connected: the page
// wires its commands, the gesture its keys.
class PageBuilder {
public:
    // The shown widgets; the hidden controls of the strip (the id edits, the
    // status log, the search button and the key-set radios) are left out.
    static PageWidgets Build(QWidget& page, LayoutSize size, const QString& idle_text);
    // The hidden controls of the strip, made when something first needs them.
    static void BuildHidden(QWidget& page, LayoutSize size, PageWidgets& widgets);

private:
    PageBuilder(QWidget& page, LayoutSize size);

    void MakeBox(const GroupBoxFrame& frame);
    void MakeKeyboard(KeyGroup group);
    void MakeStripControls(bool commands);
    void MakeStripControl(const StripControl& control);
    QWidget* MakeStripWidget(const StripControl& control);
    void MakeHintLine(const QString& idle_text);
    void MakeInertButtons();
    void ShowPictures();

    QWidget& m_Page;
    const SizeLayout& m_Layout;
    PageWidgets m_Widgets;
    QButtonGroup* m_LayerGroup = nullptr;  // made with the first radio of each
    QButtonGroup* m_KeySetGroup = nullptr;
    std::vector<QWidget*> m_Captioned;     // shown radios and labels, fitted together
    std::vector<QGroupBox*> m_StripBoxes;  // the strip's frames, in creation order
};
