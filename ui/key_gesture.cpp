#include "ui/key_gesture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>

#include "ui/key_names.h"
#include "ui/keyboard_view.h"
#include "ui/layout_page.h"
#include "ui/program_resources.h"

namespace {

// The page's texts, in its translation context.
QString PickedKeyHelp() {
    return LayoutPage::tr(
        "Picked. Activate a key of Key After Remap to put it there; activate "
        "this key again or press Escape to cancel.");
}

bool ShiftHeld() { return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier); }

}  // namespace

KeyGesture::KeyGesture(const PageWidgets& widgets, const QString& idle_text, DropFunction drop, PickRefusal refusal)
    : m_Widgets(widgets), m_IdleText(idle_text), m_Drop(std::move(drop)), m_Refusal(std::move(refusal)) {
    // A click, Space, Enter or a screen reader's "press": all end here.
    connect(m_Widgets.BeforeKeys, &KeyboardView::KeyActivated, this,
            [this](int index) { Activate(KeyGroup::Before, index, ShiftHeld()); });
    connect(m_Widgets.AfterKeys, &KeyboardView::KeyActivated, this,
            [this](int index) { Activate(KeyGroup::After, index, ShiftHeld()); });
    // A screen reader's "Swap" is the activation with Shift held.
    connect(m_Widgets.AfterKeys, &KeyboardView::KeySwapActivated, this,
            [this](int index) { Activate(KeyGroup::After, index, true); });
    connect(m_Widgets.BeforeKeys, &KeyboardView::KeyPressed, this, [this](int index) { StartDrag(index); });
    // The upper keyboard keeps the mouse from the press to the release, so it
    // sees where a drag ends, before it handles the release itself.
    m_Widgets.BeforeKeys->installEventFilter(this);
}

KeyGesture::~KeyGesture() { EndDragCursor(); }

void KeyGesture::Activate(KeyGroup group, int index, bool swap) {
    if (group == KeyGroup::Before) {
        if (index == m_Picked) {
            CancelPick();
        } else if (const std::optional<QString> refused = m_Refusal(index)) {
            SetPicked(-1);
            m_Widgets.HintLine->setText(*refused);
        } else {
            SetPicked(index);
        }
        return;
    }
    if (m_Picked < 0) {
        m_Widgets.HintLine->setText(
            LayoutPage::tr("Pick a key of the upper keyboard first: click it, or press Space or Enter on it."));
        return;
    }
    const int source = m_Picked;
    SetPicked(-1);
    m_Drop(source, {index}, swap);
}

void KeyGesture::SetPicked(int index) {
    KeyboardView& upper = *m_Widgets.BeforeKeys;
    if (index >= 0) upper.KeyRect(index);  // a bad index changes nothing
    if (m_Picked >= 0) {
        upper.SetPicked(m_Picked, false);
        upper.SetDescription(m_Picked, KeyHelp(KeyGroup::Before));
    }
    m_Picked = index;
    if (index < 0) {
        m_Widgets.HintLine->setText(m_IdleText);
        return;
    }
    upper.SetPicked(index, true);
    upper.SetDescription(index, PickedKeyHelp());
    m_Widgets.HintLine->setText(LayoutPage::tr("%1 picked: now click a key of the lower keyboard to put it there (hold "
                                               "Shift to swap the two). Escape cancels.")
                                    .arg(PositionName(index)));
}

bool KeyGesture::CancelPick() {
    if (m_Picked < 0) return false;
    SetPicked(-1);
    return true;
}

void KeyGesture::StartDrag(int index) {
    if (m_DragSource) m_Widgets.BeforeKeys->SetHeldDown(*m_DragSource, false);
    m_DragSource = index;
    // The held key would lift itself as the pointer leaves it; the drag
    // keeps it pressed until the release.
    m_Widgets.BeforeKeys->SetHeldDown(index, true);
    if (!m_DragCursorShown) {
        QApplication::setOverrideCursor(DragCursor());
        m_DragCursorShown = true;
    }
}

void KeyGesture::Release(QPoint upper_point, Qt::KeyboardModifiers modifiers) {
    const std::optional<int> source = m_DragSource;
    EndDrag();
    if (!source) return;
    std::vector<int> hits = AfterKeysAt(upper_point);
    if (!hits.empty()) m_Drop(*source, std::move(hits), modifiers.testFlag(Qt::ShiftModifier));
}

std::vector<int> KeyGesture::AfterKeysAt(QPoint upper_point) const {
    // Only a shown key takes a drop: the places of hidden keys are blank
    // space. A point on a key's edge hits nothing, so a release between two
    // keys never edits both.
    const KeyboardView& upper = *m_Widgets.BeforeKeys;
    const KeyboardView& lower = *m_Widgets.AfterKeys;
    // Through the window the two share, not the screen: under Wayland a
    // window does not know where it is, so global positions are guesses.
    const QWidget* window = upper.window();
    std::vector<int> hits = lower.KeysAt(lower.mapFrom(window, upper.mapTo(window, upper_point)));
    std::erase_if(hits, [&lower](int index) { return !lower.IsShown(index); });
    return hits;
}

void KeyGesture::EndDrag() {
    if (m_DragSource) {
        m_Widgets.BeforeKeys->SetHeldDown(*m_DragSource, false);
        m_DragSource.reset();
    }
    EndDragCursor();
}

void KeyGesture::CancelDrag() {
    EndDrag();
    // The release that follows is no click either: it picks nothing.
    m_Widgets.BeforeKeys->CancelPress();
}

void KeyGesture::EndDragCursor() {
    if (m_DragCursorShown) {
        QApplication::restoreOverrideCursor();
        m_DragCursorShown = false;
    }
}

bool KeyGesture::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The position in the upper keyboard, which holds the mouse.
        if (mouse->button() == Qt::LeftButton) Release(mouse->position().toPoint(), mouse->modifiers());
        break;
    }
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
    case QEvent::Hide: CancelDrag(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
