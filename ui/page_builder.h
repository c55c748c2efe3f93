#pragma once

#include <QString>

#include <array>
#include <string_view>
#include <vector>

#include "layouts/layout_size.h"
#include "layouts/page_key_table.h"
#include "layouts/size_layout.h"
#include "model/remap_editor.h"

class KeyButton;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The widgets of one page, as made from its layout data.
struct PageWidgets {
    std::array<KeyButton*, RemapKeyCount> BeforeKeys{};
    std::array<KeyButton*, RemapKeyCount> AfterKeys{};
    std::array<QAbstractButton*, PageControlCount> Buttons{};  // by PageControl; the edits are below
    std::vector<QPushButton*> InertButtons;                    // in layout order
    QLineEdit* VendorEdit = nullptr;
    QLineEdit* ProductEdit = nullptr;
    QPlainTextEdit* LogEdit = nullptr;
    QLabel* HintLine = nullptr;

    const std::array<KeyButton*, RemapKeyCount>& Keys(KeyGroup group) const {
        return group == KeyGroup::Before ? BeforeKeys : AfterKeys;
    }
    QAbstractButton* Button(PageControl control) const { return Buttons[static_cast<std::size_t>(control)]; }
    // The first inert button with that caption, nullptr for none.
    QPushButton* Inert(std::string_view caption) const;
};

// What the hint line says while nothing is picked, and what a key of each
// group is for (its accessible description).
QString IdleHint();
QString KeyHelp(KeyGroup group);

// Makes the widgets of a page of one size as children of the page, placed,
// captioned and shown as the layout data says, in tab order: the upper keys,
// the lower keys, the two commands and the hint line, the print-screen block,
// the rest of the strip, the inert keys. Nothing is connected: the page
// wires its commands, the gesture its keys.
class PageBuilder {
public:
    static PageWidgets Build(QWidget& page, LayoutSize size, const QString& idle_text);

private:
    PageBuilder(QWidget& page, LayoutSize size);

    void MakeBox(const GroupBoxFrame& frame);
    void MakeKeys(KeyGroup group, int first, int end);
    void MakeKey(KeyGroup group, int index);
    void MakeStripControls(bool commands);
    void MakeStripControl(const StripControl& control);
    QWidget* MakeStripWidget(const StripControl& control);
    void MakeHintLine(const QString& idle_text);
    void MakeInertButtons();
    void ShowPictures();
    void CheckStartRadios();

    QWidget& m_Page;
    const SizeLayout& m_Layout;
    PageWidgets m_Widgets;
    QButtonGroup* m_LayerGroup;
    QButtonGroup* m_KeySetGroup;
    std::vector<QWidget*> m_Captioned;  // shown radios and labels, fitted together
};
