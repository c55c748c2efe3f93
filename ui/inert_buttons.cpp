/*
 * Draws a set of key-like push buttons inside one widget and handles their mouse, hover and screen
 * reader presses itself. Place computes the geometry from the rectangles at actual size and the
 * zoom, and runs after SetButtons and after a change of zoom. Painting and caption fitting both go
 * through Option, so the style measures the same button it draws. Mouse state is two indices,
 * m_Mouse for the held button and m_Hovered, with -1 for none. A completed click and a screen
 * reader's action meet in Press, which emits Pressed.
 */
#include "ui/inert_buttons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QStyle>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>

#include "ui/child_button_accessible.h"
#include "ui/fit_text.h"

namespace {

// An inert button as screen readers see it.
class InertButtonAccessible : public ChildButtonAccessible {
public:
    InertButtonAccessible(InertButtons* buttons, int index) : ChildButtonAccessible(buttons, index), m_Buttons(buttons) {}

    // The QPointer turns null when the widget is destroyed, and SetButtons may leave fewer
    // buttons: after going from 5 to 3, the interface of index 4 is invalid. The methods below
    // that read the widget test this first, since an index past the end would throw.
    bool isValid() const override { return !m_Buttons.isNull() && Index() < m_Buttons->Count(); }
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return QString();
        if (t == QAccessible::Name) return m_Buttons->Caption(Index());
        if (t == QAccessible::Description) return m_Buttons->Description(Index());
        return QString();
    }
    QRect rect() const override { return isValid() ? OnScreen(m_Buttons->ButtonRect(Index())) : QRect(); }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.pressed = m_Buttons->IsDown(Index());
        state.disabled = !m_Buttons->isEnabled();
        state.invisible = !m_Buttons->isVisible();
        state.offscreen = state.invisible;
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // Goes through Press, so a disabled widget ignores the action as it ignores a click.
    void doAction(const QString& action_name) override {
        if (isValid() && action_name == pressAction()) m_Buttons->Press(Index());
    }

private:
    QPointer<InertButtons> m_Buttons;
};

// The widget as screen readers see it: a group of its buttons, made on first
// use and kept as long as it.
class InertButtonsAccessible : public QAccessibleWidget {
public:
    explicit InertButtonsAccessible(InertButtons* buttons) : QAccessibleWidget(buttons, QAccessible::Grouping) {}
    // The child interfaces were registered with Qt, which keeps them until they are deleted by id.
    ~InertButtonsAccessible() override {
        for (const QAccessible::Id id : m_Children) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return Buttons()->Count(); }
    // The vector of ids grows but does not shrink. If the buttons become fewer and then more
    // again, the old interface of an index serves once more, as it looks up its caption and
    // rectangle by index on each call. An id of 0 marks a child not made yet.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= Buttons()->Count()) return nullptr;
        if (m_Children.size() < static_cast<std::size_t>(Buttons()->Count())) {
            m_Children.resize(static_cast<std::size_t>(Buttons()->Count()), 0);
        }
        QAccessible::Id& id = m_Children[static_cast<std::size_t>(index)];
        if (id == 0) id = QAccessible::registerAccessibleInterface(new InertButtonAccessible(Buttons(), index));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child) return i;
        }
        return -1;
    }
    // Takes screen coordinates. A point in a gap between buttons belongs to no child.
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint point = Buttons()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < childCount(); ++i) {
            if (Buttons()->ButtonRect(i).contains(point)) return child(i);
        }
        return nullptr;
    }

private:
    InertButtons* Buttons() const { return static_cast<InertButtons*>(widget()); }
    mutable std::vector<QAccessible::Id> m_Children;
};

// Null tells Qt that this factory does not serve the class, so others get their turn. The cast
// rests on the class name Qt passes in.
QAccessibleInterface* MakeInertButtonsAccessible(const QString& class_name, QObject* object) {
    if (class_name == QLatin1String("InertButtons") && object != nullptr && object->isWidgetType()) {
        return new InertButtonsAccessible(static_cast<InertButtons*>(object));
    }
    return nullptr;
}

}  // namespace

InertButtons::InertButtons(QWidget* parent) : QWidget(parent) {
    // The factory serves the whole process, so one installation is enough however many of these
    // widgets are made.
    static std::once_flag factory;
    std::call_once(factory, [] { QAccessible::installFactory(MakeInertButtonsAccessible); });
    setFocusPolicy(Qt::NoFocus);
    // Hovered as push buttons are.
    setMouseTracking(true);
}

InertButtons::~InertButtons() = default;

void InertButtons::SetButtons(std::vector<Button> buttons) {
    m_Buttons = std::move(buttons);
    m_ActualRects.clear();
    // Place overwrites the rectangles in m_Buttons, so the originals are kept apart; zooming from
    // them each time keeps rounding errors from adding up.
    for (const Button& button : m_Buttons) m_ActualRects.push_back(button.Rect);
    // The old indices may not exist in the new set, so a press or hover in progress is dropped
    // before Place.
    m_Mouse = -1;
    m_Hovered = -1;
    Place();
}

void InertButtons::SetZoom(double zoom) {
    if (zoom == m_Zoom) return;
    m_Zoom = zoom;
    Place();
}

// The first pass finds the zoomed rectangles in the parent and their union; the second moves them
// into the widget's own coordinates. Zoomed buttons at x 100 and x 200, both at y 50, give a
// widget at (100, 50) with buttons at (0, 0) and (100, 0).
void InertButtons::Place() {
    QRect covered;
    for (std::size_t i = 0; i < m_Buttons.size(); ++i) {
        m_Buttons[i].Rect = ZoomRect(m_ActualRects[i], m_Zoom);
        covered = covered.united(m_Buttons[i].Rect);
    }
    setGeometry(covered);
    QRegion mask;
    for (Button& button : m_Buttons) {
        button.Rect.translate(-covered.topLeft());
        mask += button.Rect;
    }
    // The mouse over anything else goes to what lies under.
    setMask(mask);
    // One size for all, like the radios of a group, from the page's font
    // (zoomed with the page) each time.
    const QFont start = parentWidget() != nullptr ? parentWidget()->font() : font();
    std::vector<std::pair<QString, int>> captions;
    // CaptionRoom reads the button rectangles, so this must come after they are zoomed and moved.
    for (int i = 0; i < Count(); ++i) captions.emplace_back(Caption(i), CaptionRoom(i));
    const QFont fitted = FontFittingAll(start, captions);
    if (fitted != font()) setFont(fitted);
    update();
}

const InertButtons::Button& InertButtons::At(int index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range("inert button " + std::to_string(index));
    return m_Buttons[static_cast<std::size_t>(index)];
}

QString InertButtons::Caption(int index) const { return At(index).Caption; }

QString InertButtons::Description(int index) const { return At(index).Description; }

QRect InertButtons::ButtonRect(int index) const { return At(index).Rect; }

// The comparison is exact; of several buttons with the same caption the lowest index is given.
int InertButtons::IndexOf(const QString& caption) const {
    for (int i = 0; i < Count(); ++i) {
        if (m_Buttons[static_cast<std::size_t>(i)].Caption == caption) return i;
    }
    return -1;
}

QStyleOptionButton InertButtons::Option(int index) const {
    // As QPushButton fills it in for a button that is neither default nor
    // flat, has no menu, icon or focus, and is down while held.
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = ButtonRect(index);
    // initFrom describes the widget as a whole, so its hover would light up all the buttons at
    // once. Hover is put back for the one button under the mouse.
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    if (index == m_Hovered && testAttribute(Qt::WA_UnderMouse)) option.state |= QStyle::State_MouseOver;
    option.state |= IsDown(index) ? QStyle::State_Sunken : QStyle::State_Raised;
    option.features = QStyleOptionButton::None;
    option.text = Caption(index);
    option.iconSize = QSize(style()->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, this),
                            style()->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, this));
    return option;
}

int InertButtons::CaptionRoom(int index) const {
    const QStyleOptionButton option = Option(index);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
}

// A held button counts as down while the pointer is on it: dragging off raises it, dragging back
// sinks it again.
bool InertButtons::IsDown(int index) const { return index == m_Mouse && m_MouseInside; }

// An index out of range is dropped silently here, unlike in At, which throws.
void InertButtons::Press(int index) {
    if (index < 0 || index >= Count() || !isEnabled()) return;
    emit Pressed(index);
}

int InertButtons::ButtonAt(QPoint point) const {
    for (int i = 0; i < Count(); ++i) {
        if (ButtonRect(i).contains(point)) return i;
    }
    return -1;
}

// Accepts -1, so callers can pass an old or new index without testing for none.
void InertButtons::Update(int index) {
    if (index >= 0 && index < Count()) update(ButtonRect(index));
}

void InertButtons::SetHovered(int index) {
    if (index == m_Hovered) return;
    const int was = m_Hovered;
    m_Hovered = index;
    Update(was);
    Update(index);
}

void InertButtons::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    for (int i = 0; i < Count(); ++i) {
        // Buttons outside the area to repaint are skipped, so a hover change does not redraw the
        // whole set.
        if (!event->rect().intersects(ButtonRect(i))) continue;
        const QStyleOptionButton option = Option(i);
        style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    }
}

void InertButtons::mousePressEvent(QMouseEvent* event) {
    const int button = ButtonAt(event->position().toPoint());
    // An ignored event goes on to the parent widget, as if nothing were here.
    if (event->button() != Qt::LeftButton || button < 0) {
        event->ignore();
        return;
    }
    m_Mouse = button;
    m_MouseInside = true;
    Update(button);
}

void InertButtons::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // Mouse tracking sends moves with no button held too, so hover is updated before the test for
    // a press.
    SetHovered(ButtonAt(point));
    if (m_Mouse < 0) {
        event->ignore();
        return;
    }
    const bool inside = ButtonRect(m_Mouse).contains(point);
    if (inside != m_MouseInside) {
        m_MouseInside = inside;
        Update(m_Mouse);
    }
}

void InertButtons::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_Mouse < 0) {
        event->ignore();
        return;
    }
    // EndMousePress resets m_Mouse, so the index is copied first. The press is ended before
    // Pressed is emitted, so a slot that replaces the buttons finds no press in progress.
    const int button = m_Mouse;
    const bool on_button = ButtonRect(button).contains(event->position().toPoint());
    EndMousePress();
    if (on_button) Press(button);
}

void InertButtons::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    SetHovered(-1);
}

void InertButtons::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The style draws enabled and active buttons in their own colours.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ActivationChange ||
        event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        update();
    }
}

bool InertButtons::event(QEvent* event) {
    // A press whose mouse was taken away ends without pressing.
    if (event->type() == QEvent::UngrabMouse && m_Mouse >= 0) EndMousePress();
    return QWidget::event(event);
}

// Also used when the mouse grab is lost, where no release follows; without it the button would
// stay held.
void InertButtons::EndMousePress() {
    const int button = m_Mouse;
    m_Mouse = -1;
    m_MouseInside = false;
    Update(button);
}
