#include "ui/page_builder.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>

#include "layouts/key_pictures.h"
#include "ui/fit_text.h"
#include "ui/inert_buttons.h"
#include "ui/key_face.h"
#include "ui/keyboard_view.h"
#include "ui/layout_page.h"
#include "ui/qt_values.h"
#include "ui/translations.h"
#include "ui/zoom.h"

namespace {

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
        "held, or by the Swap action, the two keys trade places.");
}

QString InertKeyHelp(const QString& caption) { return LayoutPage::tr("%1 cannot be remapped.").arg(caption); }

QString LayerGroupName() { return LayoutPage::tr("Layer"); }

QString LayerMarkedCaption(const QString& caption) {
    return LayoutPage::tr("%1 *", "a layer radio whose layer has edits not yet written").arg(caption);
}

QString LayerUnwrittenDescription() { return LayoutPage::tr("Has edits not yet written to the keyboard."); }

void PrepareKeyPictures() {
    for (const KeyPicture& picture : BeforeKeyPictures()) KeyLegendOfResource(picture.ResourceId);
}

PageBuilder::PageBuilder(QWidget& page, LayoutSize size) : m_Page(page), m_Layout(LayoutOf(size)) {}

PageWidgets PageBuilder::Build(QWidget& page, LayoutSize size, const QString& idle_text) {
    PageBuilder builder(page, size);
    // Creation order is the tab order.
    builder.MakeBox(builder.m_Layout.BeforeBox);
    builder.MakeKeyboard(KeyGroup::Before);
    builder.MakeBox(builder.m_Layout.AfterBox);
    builder.MakeKeyboard(KeyGroup::After);
    builder.MakeStripControls(true);
    builder.MakeHintLine(idle_text);
    builder.MakeStripControls(false);
    FitCaptionsToWidth(builder.m_Captioned);
    // The layer radios are named by their captions alone, whatever mark
    // (LayerMarkedCaption) they carry.
    for (const PageControl control : {PageControl::StdLayer, PageControl::FnLayer}) {
        QAbstractButton* radio = builder.m_Widgets.Button(control);
        radio->setAccessibleName(radio->text());
    }
    builder.MakeInertButtons();
    builder.ShowPictures();
    builder.m_Widgets.Button(PageControl::StdLayer)->setChecked(true);
    return builder.m_Widgets;
}

void PageBuilder::BuildHidden(QWidget& page, LayoutSize size, PageWidgets& widgets) {
    PageBuilder builder(page, size);
    builder.m_Widgets = widgets;
    for (const StripControl& control : builder.m_Layout.CommandStrip) {
        if (!control.Shown) builder.MakeStripControl(control);
    }
    builder.m_Widgets.Button(PageControl::FullKeySet)->setChecked(true);
    widgets = builder.m_Widgets;
}

void PageBuilder::MakeBox(const GroupBoxFrame& frame) {
    auto* box = new QGroupBox(ControlCaption(frame.Caption), &m_Page);
    box->setGeometry(DialogUnitsToPixels(frame.Rect));
    // Only a frame: screen readers meet its name on the keyboard inside.
    box->setProperty(NotForScreenReaders, true);
    box->show();  // the page may already be on screen when it is built
}

void PageBuilder::MakeKeyboard(KeyGroup group) {
    // The view covers its shown keys; a hidden key keeps its place, inside
    // the view or not.
    std::vector<KeyboardView::KeyPlace> keys(PageKeyTable().size());
    QRect covered;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const int index = static_cast<int>(i);
        keys[i].Rect = DialogUnitsToPixels(m_Layout.KeyRect(group, index));
        keys[i].Caption = ToQString(m_Layout.KeyCaption(index));
        keys[i].Shown = m_Layout.IsKeyShown(index);
        if (keys[i].Shown) covered = covered.united(keys[i].Rect);
    }
    for (KeyboardView::KeyPlace& key : keys) key.Rect.translate(-covered.topLeft());
    auto* view = new KeyboardView(&m_Page);
    view->setAccessibleName(
        ControlCaption((group == KeyGroup::Before ? m_Layout.BeforeBox : m_Layout.AfterBox).Caption));
    view->setGeometry(covered);
    view->SetKeys(keys);
    const QString help = KeyHelp(group);
    for (int i = 0; i < view->KeyCount(); ++i) view->SetDescription(i, help);
    view->SetSwapOffered(group == KeyGroup::After);
    view->show();  // the page may already be on screen when it is built
    (group == KeyGroup::Before ? m_Widgets.BeforeKeys : m_Widgets.AfterKeys) = view;
}

void PageBuilder::MakeStripControls(bool commands) {
    for (const StripControl& control : m_Layout.CommandStrip) {
        if (control.Shown && IsCommand(control) == commands) MakeStripControl(control);
    }
}

void PageBuilder::MakeStripControl(const StripControl& control) {
    QWidget* widget = MakeStripWidget(control);
    if (const std::optional<PageControl> named = PageControlOfId(control.Id)) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            m_Widgets.Buttons[static_cast<std::size_t>(*named)] = button;
        }
    }
    // A radio inside a frame of the strip is the frame's child, so that the
    // frame names its group (for screen readers too).
    QRect place = DialogUnitsToPixels(control.Rect);
    for (QGroupBox* box : m_StripBoxes) {
        if (control.Kind != ControlKind::Radio || !box->geometry().contains(place)) continue;
        widget->setParent(box);
        place.translate(-box->pos());
    }
    widget->setGeometry(place);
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
        if (layer && !m_StripBoxes.empty()) m_StripBoxes.back()->setAccessibleName(LayerGroupName());
        QButtonGroup*& group = layer ? m_LayerGroup : m_KeySetGroup;
        if (group == nullptr) group = new QButtonGroup(&m_Page);
        group->addButton(radio);
        return radio;
    }
    case ControlKind::GroupBox: {
        auto* box = new QGroupBox(caption, &m_Page);
        m_StripBoxes.push_back(box);
        return box;
    }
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

namespace {

// The hint line under the command strip starts this far (dialog units)
// right of the window's size box and ends this far before the page's right
// edge.
constexpr int HintLineGap = 4;
constexpr int HintLineRightMargin = 8;

// The hint line draws its text in the largest font, down to 6 points, that
// fits the line: a long key name in a pick or a refusal stays readable whole.
class HintLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect place = contentsRect();
        // 6 points at actual size; on a zoomed page (ui/zoom.h) its share.
        const double smallest_points = font().pointSizeF() * 6 / 8;
        QFont smallest = font();
        smallest.setPointSizeF(smallest_points);
        painter.setFont(FontFittingWidth(font(), text(), place.width(), smallest_points).value_or(smallest));
        style()->drawItemText(&painter, place, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                              isEnabled(), text(), foregroundRole());
    }
};

}  // namespace

void PageBuilder::MakeHintLine(const QString& idle_text) {
    auto* line = new HintLabel(idle_text, &m_Page);
    line->setTextFormat(Qt::PlainText);
    line->setProperty(FitsItsOwnText, true);
    // Read as its text; what it is for goes in the description.
    line->setAccessibleDescription(LayoutPage::tr("Editing hint"));
    // Once the window has read what was last written, that is the line's
    // idle text; how to edit stays at hand here.
    line->setToolTip(IdleHint());
    // One line under the buttons. The window's size radios sit in a group
    // box under the page whose top edge passes a few pixels below the
    // buttons, from under them to under their right; the line starts right
    // of that box, so that no frame crosses it and all of it is its own
    // (its tooltip shows anywhere on it). The size box is the window's, in
    // its client area, where the page sits at PageArea.
    const MainWindowTemplate& window = MainWindowLayout();
    const QRect size_box = DialogUnitsToPixels(window.SizeBox).translated(-window.PageArea.X, -window.PageArea.Y);
    const int left = size_box.right() + 1 + HorizontalUnitsToPixels(HintLineGap);
    const int right = window.PageArea.Width - HorizontalUnitsToPixels(HintLineRightMargin);
    // Below the buttons, and below any shown control of the strip it passes
    // under (the layer radios' frame).
    int top = m_Widgets.Button(PageControl::ActivateNewMap)->geometry().bottom() + 2;
    for (const StripControl& control : m_Layout.CommandStrip) {
        const QRect place = DialogUnitsToPixels(control.Rect);
        if (control.Shown && place.right() >= left && place.left() < right) top = std::max(top, place.bottom() + 2);
    }
    line->setGeometry(left, top, right - left, line->fontMetrics().height() + 2);
    line->show();
    m_Widgets.HintLine = line;
}

void PageBuilder::MakeInertButtons() {
    // Only the shown ones: they look like keys, take no focus, and say that
    // they cannot be remapped (the page wires that).
    std::vector<InertButtons::Button> buttons;
    for (const InertButton& inert : m_Layout.InertButtons) {
        if (!inert.Shown) continue;
        const QString caption = ToQString(inert.Caption);
        buttons.push_back({DialogUnitsToPixels(inert.Rect), caption, InertKeyHelp(caption)});
    }
    if (buttons.empty()) return;
    auto* inert = new InertButtons(&m_Page);
    inert->SetButtons(std::move(buttons));
    inert->show();  // the page may already be on screen when it is built
    m_Widgets.Inert = inert;
}

void PageBuilder::ShowPictures() {
    // The legend pictures of the upper keys; a lower key shows one once an
    // Fn-layer drop gives it.
    for (const KeyPicture& picture : BeforeKeyPictures()) {
        m_Widgets.BeforeKeys->SetPictureById(picture.KeyIndex, picture.ResourceId);
    }
}
