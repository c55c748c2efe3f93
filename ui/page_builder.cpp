#include "ui/page_builder.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "layouts/key_pictures.h"
#include "ui/dialog_units.h"
#include "ui/fit_text.h"
#include "ui/key_button.h"
#include "ui/layout_page.h"
#include "ui/qt_text.h"
#include "ui/translations.h"

namespace {

// "PrtSc", "ScrLk" and "Pause" come after the commands in the tab order.
constexpr int FirstTrailingKey = 101;

// The status line under the command strip ends this far (dialog units)
// before the page's right edge.
constexpr int HintLineRightMargin = 16;

// A caption of the page's layout data (context "PageControls").
QString ControlCaption(std::string_view caption) {
    return caption.empty() ? QString() : CoreText("PageControls", caption);
}

// A dialog makes its push buttons default buttons, which Return and keypad
// Enter press from anywhere in the window; no command of a page may run, or
// write to the keyboard, by a stray Return.
void NeverDefault(QPushButton* button) {
    button->setAutoDefault(false);
    button->setDefault(false);
}

bool IsCommand(const StripControl& control) {
    const std::optional<PageControl> named = PageControlOfId(control.Id);
    return named == PageControl::ActivateNewMap || named == PageControl::RestoreStandardMap;
}

}  // namespace

// The page's texts are looked up when they are shown, in the language the
// window was started in; they belong to the page's translation context.
QString IdleHint() {
    return LayoutPage::tr("Drag a key from the upper keyboard onto the lower one, or click one and then the other.");
}

QString KeyHelp(KeyGroup group) {
    if (group == KeyGroup::Before) {
        return LayoutPage::tr(
            "Key Before Remap: activate to pick this key, then activate a key "
            "of Key After Remap to put it there.");
    }
    return LayoutPage::tr(
        "Key After Remap: activate to put the picked key here; with Shift "
        "held the two keys trade places.");
}

QPushButton* PageWidgets::Inert(std::string_view caption) const {
    for (QPushButton* button : InertButtons) {
        if (button->text() == ToQString(caption)) return button;
    }
    return nullptr;
}

PageBuilder::PageBuilder(QWidget& page, LayoutSize size)
    : m_Page(page),
      m_Layout(LayoutOf(size)),
      m_LayerGroup(new QButtonGroup(&page)),
      m_KeySetGroup(new QButtonGroup(&page)) {}

PageWidgets PageBuilder::Build(QWidget& page, LayoutSize size, const QString& idle_text) {
    PageBuilder builder(page, size);
    const int key_count = static_cast<int>(PageKeyTable().size());
    // Creation order is the tab order.
    builder.MakeBox(builder.m_Layout.BeforeBox);
    builder.MakeKeys(KeyGroup::Before, 0, FirstTrailingKey);
    builder.MakeBox(builder.m_Layout.AfterBox);
    builder.MakeKeys(KeyGroup::After, 0, FirstTrailingKey);
    builder.MakeStripControls(true);
    builder.MakeHintLine(idle_text);
    builder.MakeKeys(KeyGroup::Before, FirstTrailingKey, key_count);
    builder.MakeKeys(KeyGroup::After, FirstTrailingKey, key_count);
    builder.MakeStripControls(false);
    FitCaptionsToWidth(builder.m_Captioned);
    builder.MakeInertButtons();
    builder.ShowPictures();
    builder.CheckStartRadios();
    return builder.m_Widgets;
}

void PageBuilder::MakeBox(const GroupBoxFrame& frame) {
    auto* box = new QGroupBox(ControlCaption(frame.Caption), &m_Page);
    box->setAccessibleName(ControlCaption(frame.Caption));
    box->setGeometry(DialogUnitsToPixels(frame.Rect));
    box->show();  // the page may already be on screen when it is built
}

void PageBuilder::MakeKeys(KeyGroup group, int first, int end) {
    for (int i = first; i < end; ++i) MakeKey(group, i);
}

void PageBuilder::MakeKey(KeyGroup group, int index) {
    const PageKey& key = PageKeyTable()[static_cast<std::size_t>(index)];
    auto* button = new KeyButton(&m_Page);
    button->setText(ToQString(key.Caption));
    button->setGeometry(DialogUnitsToPixels(m_Layout.KeyRect(group, index)));
    button->setVisible(m_Layout.IsKeyShown(index));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAccessibleDescription(KeyHelp(group));
    (group == KeyGroup::Before ? m_Widgets.BeforeKeys : m_Widgets.AfterKeys)[static_cast<std::size_t>(index)] = button;
}

void PageBuilder::MakeStripControls(bool commands) {
    for (const StripControl& control : m_Layout.CommandStrip) {
        if (IsCommand(control) == commands) MakeStripControl(control);
    }
}

void PageBuilder::MakeStripControl(const StripControl& control) {
    QWidget* widget = MakeStripWidget(control);
    if (const std::optional<PageControl> named = PageControlOfId(control.Id)) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            m_Widgets.Buttons[static_cast<std::size_t>(*named)] = button;
        }
    }
    widget->setGeometry(DialogUnitsToPixels(control.Rect));
    widget->setVisible(control.Shown);
    // Hidden controls keep the page's font: nobody reads their captions.
    if (control.Shown && (control.Kind == ControlKind::Radio || control.Kind == ControlKind::Label)) {
        m_Captioned.push_back(widget);
    }
}

QWidget* PageBuilder::MakeStripWidget(const StripControl& control) {
    const QString caption = ControlCaption(control.Caption);
    const std::optional<PageControl> named = PageControlOfId(control.Id);
    switch (control.Kind) {
    case ControlKind::PushButton: {
        auto* button = new QPushButton(caption, &m_Page);
        NeverDefault(button);
        return button;
    }
    case ControlKind::Radio: {
        auto* radio = new QRadioButton(caption, &m_Page);
        const bool layer = named == PageControl::StdLayer || named == PageControl::FnLayer;
        (layer ? m_LayerGroup : m_KeySetGroup)->addButton(radio);
        return radio;
    }
    case ControlKind::GroupBox: return new QGroupBox(caption, &m_Page);
    case ControlKind::Label: return new QLabel(caption, &m_Page);
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(&m_Page);
        (named == PageControl::VendorId ? m_Widgets.VendorEdit : m_Widgets.ProductEdit) = edit;
        return edit;
    }
    case ControlKind::MultiLineEdit: break;
    }
    m_Widgets.LogEdit = new QPlainTextEdit(&m_Page);
    m_Widgets.LogEdit->setReadOnly(true);
    m_Widgets.LogEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return m_Widgets.LogEdit;
}

void PageBuilder::MakeHintLine(const QString& idle_text) {
    // Right under the two buttons, one line high, so that it clears the
    // window's size radios below the page.
    auto* line = new QLabel(idle_text, &m_Page);
    // Read as its text; what it is for goes in the description.
    line->setAccessibleDescription(LayoutPage::tr("Editing hint"));
    // Once the window has read what was last written, that is the line's
    // idle text; how to edit stays at hand here.
    line->setToolTip(IdleHint());
    const QRect strip = m_Widgets.Button(PageControl::ActivateNewMap)->geometry();
    const int line_right = DialogUnitsToPixels(DialogRect{m_Layout.PageWidth - HintLineRightMargin, 0, 0, 0}).left();
    line->setGeometry(strip.left(), strip.bottom() + 2, line_right - strip.left(), line->fontMetrics().height() + 2);
    line->show();
    m_Widgets.HintLine = line;
}

void PageBuilder::MakeInertButtons() {
    std::vector<QPushButton*> shown;  // fitted together, like the radios
    for (const InertButton& inert : m_Layout.InertButtons) {
        auto* button = new QPushButton(ToQString(inert.Caption), &m_Page);
        NeverDefault(button);
        button->setGeometry(DialogUnitsToPixels(inert.Rect));
        button->setVisible(inert.Shown);
        if (inert.Shown) shown.push_back(button);
        m_Widgets.InertButtons.push_back(button);
    }
    FitButtonCaptionsToWidth(shown);
}

void PageBuilder::ShowPictures() {
    // The legend pictures of the upper keys; a lower key shows one once an
    // Fn-layer drop gives it.
    for (const KeyPicture& picture : BeforeKeyPictures()) {
        m_Widgets.BeforeKeys[CheckedKeyIndex(picture.KeyIndex)]->SetPictureById(picture.ResourceId);
    }
}

void PageBuilder::CheckStartRadios() {
    m_Widgets.Button(PageControl::FullKeySet)->setChecked(true);
    m_Widgets.Button(PageControl::StdLayer)->setChecked(true);
}
