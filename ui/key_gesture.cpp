#include "ui/key_gesture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

#include "ui/key_button.h"
#include "ui/key_focus.h"
#include "ui/key_names.h"
#include "ui/layout_page.h"
#include "ui/program_resources.h"

namespace {

// The page's texts, in its translation context.
QString PickedKeyHelp() {
    return LayoutPage::tr(
        "Picked. Activate a key of Key After Remap to put it there; activate "
        "this key again or press Escape to cancel.");
}

}  // namespace

KeyGesture::KeyGesture(QWidget& page, const PageWidgets& widgets, const QString& idle_text, DropFunction drop)
    : m_Page(page), m_Widgets(widgets), m_IdleText(idle_text), m_Drop(std::move(drop)) {
    for (const KeyGroup group : {KeyGroup::Before, KeyGroup::After}) {
        for (int i = 0; i < RemapKeyCount; ++i) {
            KeyButton* key = m_Widgets.Keys(group)[static_cast<std::size_t>(i)];
            // A click, Space, Enter or a screen reader's "press": all end here.
            connect(key, &QAbstractButton::clicked, this, [this, group, i] {
                Activate(group, i, QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
            });
            connect(key, &KeyButton::FocusMoveAsked, this, [this, key](Qt::Key arrow) { MoveFocus(key, arrow); });
        }
    }
    // The drag watches every press and release on the page and its controls
    // before they are handled, and never takes them away.
    m_Page.installEventFilter(this);
    for (QWidget* child : m_Page.findChildren<QWidget*>()) child->installEventFilter(this);
}

KeyGesture::~KeyGesture() { EndDragCursor(); }

void KeyGesture::Activate(KeyGroup group, int index, bool swap) {
    if (group == KeyGroup::Before) {
        if (index == m_Picked)
            CancelPick();
        else
            SetPicked(index);
        return;
    }
    if (m_Picked < 0) {
        m_Widgets.HintLine->setText(
            LayoutPage::tr("Pick a key of the upper keyboard first: click it, or press Space or Enter on it."));
        return;
    }
    const int source = m_Picked;
    SetPicked(-1);
    // Where a release would drop: the key and any hidden key parked under it.
    std::vector<int> targets = AfterKeysAt(CentreOfKey(m_Widgets.AfterKeys[CheckedKeyIndex(index)]));
    if (std::find(targets.begin(), targets.end(), index) == targets.end()) targets.insert(targets.begin(), index);
    m_Drop(source, std::move(targets), swap);
}

void KeyGesture::SetPicked(int index) {
    if (index >= 0) CheckedKeyIndex(index);  // a bad index changes nothing
    if (m_Picked >= 0) {
        KeyButton* was = m_Widgets.BeforeKeys[static_cast<std::size_t>(m_Picked)];
        was->SetPicked(false);
        was->setAccessibleDescription(KeyHelp(KeyGroup::Before));
    }
    m_Picked = index;
    if (index < 0) {
        m_Widgets.HintLine->setText(m_IdleText);
        return;
    }
    KeyButton* picked = m_Widgets.BeforeKeys[static_cast<std::size_t>(index)];
    picked->SetPicked(true);
    picked->setAccessibleDescription(PickedKeyHelp());
    m_Widgets.HintLine->setText(LayoutPage::tr("%1 picked: now click a key of the lower keyboard to put it there (hold "
                                               "Shift to swap the two). Escape cancels.")
                                    .arg(PositionName(index)));
}

bool KeyGesture::CancelPick() {
    if (m_Picked < 0) return false;
    SetPicked(-1);
    return true;
}

std::optional<KeyGroup> KeyGesture::GroupOf(const QObject* object) const {
    if (object == nullptr) return std::nullopt;
    for (std::size_t i = 0; i < m_Widgets.BeforeKeys.size(); ++i) {
        if (m_Widgets.BeforeKeys[i] == object) return KeyGroup::Before;
        if (m_Widgets.AfterKeys[i] == object) return KeyGroup::After;
    }
    return std::nullopt;
}

void KeyGesture::MoveFocus(KeyButton* from, Qt::Key key) {
    const std::optional<KeyGroup> group = GroupOf(from);
    if (!group) return;
    // The group's shown keys, the one with the focus among them.
    std::vector<KeyButton*> shown;
    std::vector<QRect> places;
    for (KeyButton* other : m_Widgets.Keys(*group)) {
        if (other != from && other->isHidden()) continue;
        shown.push_back(other);
        places.push_back(other->geometry());
    }
    const auto here = static_cast<std::size_t>(std::find(shown.begin(), shown.end(), from) - shown.begin());
    if (const std::optional<std::size_t> target = KeyFocusTarget(places, here, key)) {
        shown[*target]->setFocus(Qt::OtherFocusReason);
    }
}

bool KeyGesture::FocusNextGroup(bool next) {
    // Tab and Shift+Tab go from group to group; the arrow keys move inside one.
    // A group is entered at the key that last had the focus in it.
    QWidget* from = QApplication::focusWidget();
    if (from == nullptr || !m_Page.isAncestorOf(from)) return false;
    const std::optional<KeyGroup> group = GroupOf(from);
    if (group) m_GroupFocus[static_cast<std::size_t>(*group)] = static_cast<KeyButton*>(from);
    for (QWidget* widget = next ? from->nextInFocusChain() : from->previousInFocusChain(); widget != from;
         widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain()) {
        const std::optional<KeyGroup> widget_group = GroupOf(widget);
        if (group && widget_group == group) continue;
        if (!widget->isVisible() || !widget->isEnabled() || (widget->focusPolicy() & Qt::TabFocus) == 0 ||
            widget->window() != m_Page.window()) {
            continue;
        }
        if (widget_group) {
            KeyButton* last = m_GroupFocus[static_cast<std::size_t>(*widget_group)];
            if (last != nullptr && last->isVisible()) widget = last;
        }
        widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

int KeyGesture::BeforeIndexOf(const QObject* object) const {
    for (int i = 0; i < RemapKeyCount; ++i) {
        if (m_Widgets.BeforeKeys[static_cast<std::size_t>(i)] == object) return i;
    }
    return -1;
}

void KeyGesture::Press(const QObject* watched) {
    const int index = BeforeIndexOf(watched);
    if (index >= 0) {
        m_DragSource = index;
        if (!m_DragCursorShown) {
            QApplication::setOverrideCursor(DragCursor());
            m_DragCursorShown = true;
        }
    }
    if (m_DragSource) m_Widgets.BeforeKeys[static_cast<std::size_t>(*m_DragSource)]->setDown(true);
}

bool KeyGesture::Move(const QObject* watched) {
    if (!m_DragSource) return false;
    KeyButton* held = m_Widgets.BeforeKeys[static_cast<std::size_t>(*m_DragSource)];
    held->setDown(true);
    // The held key would lift itself as the pointer leaves it; the drag
    // keeps it pressed until the release.
    return watched == held;
}

void KeyGesture::Release(QPoint global_point, Qt::KeyboardModifiers modifiers) {
    const std::optional<int> source = m_DragSource;
    m_DragSource.reset();
    EndDragCursor();
    if (!source) return;
    std::vector<int> hits = AfterKeysAt(global_point);
    if (!hits.empty()) m_Drop(*source, std::move(hits), modifiers.testFlag(Qt::ShiftModifier));
}

QPoint KeyGesture::CentreOfKey(const QWidget* key) { return key->mapToGlobal(key->rect().center()); }

std::vector<int> KeyGesture::AfterKeysAt(QPoint global_point) const {
    // Every lower key is tested, hidden ones too; a point on a key's edge
    // hits nothing, so a release between two keys never edits both.
    std::vector<int> hits;
    for (int i = 0; i < RemapKeyCount; ++i) {
        const KeyButton* key = m_Widgets.AfterKeys[static_cast<std::size_t>(i)];
        const QPoint top_left = key->mapToGlobal(QPoint(0, 0));
        const int left = top_left.x();
        const int top = top_left.y();
        const int right = left + key->width();
        const int bottom = top + key->height();
        if (left < global_point.x() && global_point.x() < right && top < global_point.y() &&
            global_point.y() < bottom) {
            hits.push_back(i);
        }
    }
    return hits;
}

void KeyGesture::CancelDrag() {
    if (m_DragSource) {
        m_Widgets.BeforeKeys[static_cast<std::size_t>(*m_DragSource)]->setDown(false);
        m_DragSource.reset();
    }
    EndDragCursor();
}

void KeyGesture::EndDragCursor() {
    if (m_DragCursorShown) {
        QApplication::restoreOverrideCursor();
        m_DragCursorShown = false;
    }
}

bool KeyGesture::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) Press(watched);
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            Release(mouse->globalPosition().toPoint(), mouse->modifiers());
        }
        break;
    case QEvent::MouseMove:
        if (Move(watched)) return true;
        break;
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate: CancelDrag(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
