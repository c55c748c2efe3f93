/*
 * Draws a set of keys inside one widget and turns mouse, keyboard and screen reader input into
 * activation signals. A record per key holds its look and state, while the widget keeps which key
 * has the focus, the mouse press and the Space press. Setters change a record and ask for a
 * repaint of that key's rectangle; paintEvent later builds the face from the record. Mouse
 * release, Space release, Enter and the readers' press action meet in ActivateKey. Two numberings
 * exist: the key index, and the place among the shown keys that screen readers count by; ShownKeys
 * and ChildOf convert between them.
 */
#include "ui/keyboard_view.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <string>

#include "ui/child_button_accessible.h"
#include "ui/key_focus.h"
#include "ui/zoom.h"

namespace {

// A key of a keyboard view, as screen readers see it.
class KeyAccessibleObject : public ChildButtonAccessible {
public:
    KeyAccessibleObject(KeyboardView* view, int index) : ChildButtonAccessible(view, index), m_View(view) {}

    // The QPointer turns null once the view is destroyed, and a screen reader may still hold this
    // object then, so the methods here test it before asking the view.
    QString text(QAccessible::Text t) const override {
        if (!m_View) return QString();
        switch (t) {
        case QAccessible::Name: return m_View->Name(Index());
        case QAccessible::Description: return m_View->Description(Index());
        default: return QString();
        }
    }
    QRect rect() const override { return m_View ? OnScreen(m_View->KeyRect(Index())) : QRect(); }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!m_View) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.focused = m_View->HasKeyFocus(Index());
        // A key picked for a drop reads as pressed too, matching the pushed look that FaceOf gives
        // it.
        state.pressed = m_View->IsDown(Index()) || m_View->IsPicked(Index());
        state.checked = m_View->IsLit(Index());
        state.disabled = !m_View->isEnabled();
        state.invisible = !m_View->IsShown(Index()) || !m_View->isVisible();
        state.offscreen = state.invisible;
        return state;
    }

    // The swap action is listed only while the view offers it; SwapKey tests the same flag again,
    // since a reader may act on a list it fetched earlier.
    QStringList actionNames() const override {
        if (m_View && m_View->SwapOffered()) return {pressAction(), SwapName(), setFocusAction()};
        return {pressAction(), setFocusAction()};
    }
    QString localizedActionName(const QString& action_name) const override {
        if (action_name == SwapName()) return KeyboardView::tr("Swap");
        return QAccessibleActionInterface::localizedActionName(action_name);
    }
    QString localizedActionDescription(const QString& action_name) const override {
        if (action_name == SwapName()) return KeyboardView::tr("Activates the key as with Shift held");
        return QAccessibleActionInterface::localizedActionDescription(action_name);
    }
    // An activation runs the caller's slots, which might destroy the view. The later conditions
    // compare the action name before touching m_View, so nothing uses the view after the action
    // that matched.
    void doAction(const QString& action_name) override {
        if (!m_View) return;
        if (action_name == pressAction()) m_View->ActivateKey(Index());
        if (action_name == SwapName()) m_View->SwapKey(Index());
        if (action_name == setFocusAction() && m_View->IsShown(Index())) m_View->SetFocusKey(Index());
    }

private:
    static QString SwapName() { return QString::fromLatin1(SwapActionName); }

    // Not an owning pointer: the view deletes this object through its accessible id, not the other
    // way round.
    QPointer<KeyboardView> m_View;
};

// The view as screen readers see it: a group whose children are its shown keys.
class KeyboardViewAccessible : public QAccessibleWidget {
public:
    explicit KeyboardViewAccessible(KeyboardView* view) : QAccessibleWidget(view, QAccessible::Grouping) {}

    int childCount() const override { return static_cast<int>(View()->ShownKeys().size()); }
    // The index counts shown keys, not all keys. With keys 0, 1, 2 and key 1 hidden, child 1 is
    // key 2 and child 2 is out of range, which gives null.
    QAccessibleInterface* child(int index) const override {
        const std::vector<int> shown = View()->ShownKeys();
        if (index < 0 || index >= static_cast<int>(shown.size())) return nullptr;
        return View()->KeyAccessible(shown[static_cast<std::size_t>(index)]);
    }
    // Compares by address, which works because KeyAccessible hands out the same object for a key
    // until SetKeys replaces the keys. The walk creates the objects it has not met before.
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<int> shown = View()->ShownKeys();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (View()->KeyAccessible(shown[i]) == child) return static_cast<int>(i);
        }
        return -1;
    }
    // Screen readers ask in screen coordinates, so the point is mapped into the view before the
    // key is looked up.
    QAccessibleInterface* childAt(int x, int y) const override {
        const std::optional<int> key = View()->ShownKeyAt(View()->mapFromGlobal(QPoint(x, y)));
        return key ? View()->KeyAccessible(*key) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const int key = View()->FocusKey();
        return View()->hasFocus() && key >= 0 ? View()->KeyAccessible(key) : nullptr;
    }

private:
    KeyboardView* View() const { return static_cast<KeyboardView*>(widget()); }
};

// Qt offers each object's class name to the installed factories, going up through its base
// classes; null means this factory does not serve that name and lets the search go on. The widget
// test guards the static_cast.
QAccessibleInterface* MakeViewAccessible(const QString& class_name, QObject* object) {
    if (class_name == QLatin1String("KeyboardView") && object != nullptr && object->isWidgetType()) {
        return new KeyboardViewAccessible(static_cast<KeyboardView*>(object));
    }
    return nullptr;
}

}  // namespace

KeyboardView::KeyboardView(QWidget* parent) : QWidget(parent), m_Colours(KeyColours::FromPalette(palette())) {
    static std::once_flag factory;
    // Factories are global to the process, so the first view installs this one and later views
    // find it in place.
    std::call_once(factory, [] { QAccessible::installFactory(MakeViewAccessible); });
    QFont key_font = QApplication::font();
    key_font.setPointSize(KeyFontPointSize);
    // Its own, not the page's: a zoomed page scales its font, and the view
    // zooms its keys' font itself (SetZoom).
    setFont(key_font);
    setFocusPolicy(Qt::StrongFocus);
}

KeyboardView::~KeyboardView() {
    // Registered interfaces stay in Qt's accessibility cache until deleted by id. An id of 0 marks
    // a key whose object was not asked for yet.
    for (const QAccessible::Id id : m_Accessible) {
        if (id != 0) QAccessible::deleteAccessibleInterface(id);
    }
}

// Starts from fresh records, so pictures, names, descriptions and the picked, held and lit states
// of earlier keys are lost; callers set them again afterwards. The old accessible objects go first
// because they refer to their key by index, which may now mean another key.
void KeyboardView::SetKeys(const std::vector<KeyPlace>& keys) {
    for (const QAccessible::Id id : m_Accessible) {
        if (id != 0) QAccessible::deleteAccessibleInterface(id);
    }
    m_Keys.clear();
    m_Keys.resize(keys.size());
    m_Accessible.assign(keys.size(), 0);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        m_Keys[i].Rect = keys[i].Rect;
        m_Keys[i].Caption = keys[i].Caption;
        m_Keys[i].Shown = keys[i].Shown;
        m_Keys[i].TextColour = m_Colours.Text;
    }
    // The old indices may lie beyond the new keys. m_MouseInside can stay as it is: IsDown reads
    // it only for the key in m_MouseKey, and the next press sets it.
    m_Focus = -1;
    m_MouseKey = -1;
    m_SpaceKey = -1;
    const std::vector<int> shown = ShownKeys();
    // The focus starts on the first shown key; with no key, or none shown, it stays -1 and
    // keyPressEvent leaves keys to QWidget.
    if (!shown.empty()) m_Focus = shown.front();
    update();
}

// The sign is tested before the cast, as a negative int would become a huge size_t. Public methods
// taking an index go through here or through KeyRect, so a bad index throws before anything is
// changed.
KeyboardView::Key& KeyboardView::At(int index) {
    if (index < 0 || index >= KeyCount()) throw std::out_of_range("key index " + std::to_string(index));
    return m_Keys[static_cast<std::size_t>(index)];
}

const KeyboardView::Key& KeyboardView::At(int index) const {
    if (index < 0 || index >= KeyCount()) throw std::out_of_range("key index " + std::to_string(index));
    return m_Keys[static_cast<std::size_t>(index)];
}

// Asks for a repaint of the key's zoomed rectangle only. It works for hidden keys as well, which
// SetShown needs to erase a key it has just hidden.
void KeyboardView::UpdateKey(int index) { update(KeyRect(index)); }

void KeyboardView::SetZoom(double zoom) {
    if (zoom == m_Zoom) return;
    m_Zoom = zoom;
    update();
}

QRect KeyboardView::KeyRect(int index) const { return Place(At(index)); }

// Computed from the actual-size rectangle at each call, so repeated zoom changes do not pile up
// rounding errors. Painting and hit tests both use it and so agree.
QRect KeyboardView::Place(const Key& key) const { return ZoomRect(key.Rect, m_Zoom); }

QString KeyboardView::Caption(int index) const { return At(index).Caption; }

void KeyboardView::SetCaption(int index, const QString& caption) {
    Key& key = At(index);
    if (key.Caption == caption) return;
    // Name falls back to the caption, so a new caption changes what readers call the key only when
    // it has no name of its own.
    const bool named_by_caption = key.Name.isEmpty();
    key.Caption = caption;
    UpdateKey(index);
    if (named_by_caption) TellScreenReaders(index, QAccessible::NameChanged);
}

int KeyboardView::PictureId(int index) const { return At(index).PictureId; }

void KeyboardView::SetPictureById(int index, int resource_id) {
    Key& key = At(index);
    // The number is kept even when no picture of that number exists.
    key.PictureId = resource_id;
    // Picture may point into OwnPicture, so it dangles from this reset until the next line aims it
    // at the resource's legend. The view keeps only that legend's address and does not own it.
    key.OwnPicture.reset();
    key.Picture = &KeyLegendOfResource(resource_id);
    UpdateKey(index);
}

int KeyboardView::SetPicture(int index, const QImage& picture, QColor transparent) {
    Key& key = At(index);
    key.OwnPicture = std::make_shared<KeyLegend>(picture, transparent);
    // The raw pointer is what painting reads. It points at the shared legend on the heap, so it
    // stays valid when the Key record itself is moved.
    key.Picture = key.OwnPicture.get();
    UpdateKey(index);
    switch (key.OwnPicture->State()) {
    case KeyLegend::Result::Set: return PictureSet;
    case KeyLegend::Result::SizeUnreadable: return PictureSizeUnreadable;
    case KeyLegend::Result::MaskFailed: return PictureMaskFailed;
    }
    return PictureSet;
}

bool KeyboardView::HasPicture(int index) const {
    const Key& key = At(index);
    // A non-null pointer is not enough: a legend object can exist and still hold no image.
    return key.Picture != nullptr && !key.Picture->IsNull();
}

QSize KeyboardView::PictureSize(int index) const {
    const Key& key = At(index);
    return key.Picture != nullptr ? key.Picture->Size() : QSize();
}

QColor KeyboardView::TextColour(int index) const { return At(index).TextColour; }

void KeyboardView::SetTextColour(int index, QColor colour) {
    Key& key = At(index);
    if (key.TextColour == colour) return;
    key.TextColour = colour;
    UpdateKey(index);
}

QFont KeyboardView::CaptionFont(int index) const {
    const Key& key = At(index);
    QFont zoomed = font();
    // Builds the same base font as KeyFont, so the size reported here starts from the one painted:
    // 8 points at zoom 1.5 becomes 12, then KeyCaptionFont fits it to the zoomed key width.
    if (m_Zoom != 1.0) zoomed.setPointSizeF(zoomed.pointSizeF() * m_Zoom);
    return KeyCaptionFont(*this, key.Caption, zoomed, Place(key).width());
}

bool KeyboardView::IsShown(int index) const { return At(index).Shown; }

void KeyboardView::SetShown(int index, bool shown) {
    Key& key = At(index);
    if (key.Shown == shown) return;
    // Readers must be told of hiding while the key still counts as shown, because
    // TellScreenReaders drops events for hidden keys. For the same reason the show event comes
    // after the flag is set.
    if (!shown) TellScreenReaders(index, QAccessible::ObjectHide);
    key.Shown = shown;
    UpdateKey(index);
    if (shown) TellScreenReaders(index, QAccessible::ObjectShow);
    if (!shown && index == m_Focus) {
        // The focus goes to the nearest shown key before it, else after it.
        int before = -1;
        int after = -1;
        // ShownKeys rises by index and no longer holds the hidden key. So before ends as the
        // highest index below it and after keeps the first one above: hiding 2 among 0, 2, 5 moves
        // the focus to 0, hiding 0 moves it to 2.
        for (const int other : ShownKeys()) {
            if (other < index)
                before = other;
            else if (after < 0)
                after = other;
        }
        const int next = before >= 0 ? before : after;
        // With no other shown key, m_Focus stays on the hidden one; HasKeyFocus and ActivateKey
        // test Shown, so it neither reports focus nor activates.
        if (next >= 0) {
            m_Focus = next;
            UpdateKey(next);
        }
    }
    // A press on a key that vanishes is dropped, so the later mouse or Space release activates
    // nothing.
    if (!shown && index == m_MouseKey) m_MouseKey = -1;
    if (!shown && index == m_SpaceKey) m_SpaceKey = -1;
}

bool KeyboardView::IsPicked(int index) const { return At(index).Picked; }

void KeyboardView::SetPicked(int index, bool picked) {
    Key& key = At(index);
    if (key.Picked == picked) return;
    key.Picked = picked;
    UpdateKey(index);
}

bool KeyboardView::IsDown(int index) const {
    const Key& key = At(index);
    // Three independent holds, any of which is enough. The mouse counts only while the pointer is
    // over its key, so dragging off lifts the key without ending the press.
    return key.Held || (index == m_MouseKey && m_MouseInside) || index == m_SpaceKey;
}

void KeyboardView::SetHeldDown(int index, bool held) {
    Key& key = At(index);
    if (key.Held == held) return;
    key.Held = held;
    UpdateKey(index);
}

bool KeyboardView::IsLit(int index) const { return At(index).Lit; }

void KeyboardView::SetLit(int index, bool lit) {
    Key& key = At(index);
    if (key.Lit == lit) return;
    key.Lit = lit;
    UpdateKey(index);
    if (QAccessible::isActive() && ChildOf(index) >= 0) {
        // The state passed along marks which flags changed, not their new values. Readers fetch
        // the value from the key's state(), so Lit has to be stored before this event is sent.
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(KeyAccessible(index), changed);
        QAccessible::updateAccessibility(&event);
    }
}

QString KeyboardView::Name(int index) const {
    const Key& key = At(index);
    return key.Name.isEmpty() ? key.Caption : key.Name;
}

void KeyboardView::SetName(int index, const QString& name) {
    Key& key = At(index);
    if (key.Name == name) return;
    key.Name = name;
    TellScreenReaders(index, QAccessible::NameChanged);
}

QString KeyboardView::Description(int index) const { return At(index).Description; }

void KeyboardView::SetDescription(int index, const QString& description) {
    Key& key = At(index);
    if (key.Description == description) return;
    key.Description = description;
    TellScreenReaders(index, QAccessible::DescriptionChanged);
}

void KeyboardView::SetFocusKey(int index, Qt::FocusReason reason) {
    if (!At(index).Shown) return;
    const int was = m_Focus;
    // Set before setFocus below, because focusInEvent repaints and announces whatever m_Focus
    // holds. If the view already has the keyboard focus no such event comes, so the move is
    // announced directly.
    m_Focus = index;
    if (was != index) {
        if (was >= 0) UpdateKey(was);
        UpdateKey(index);
    }
    if (!hasFocus()) {
        setFocus(reason);  // focusInEvent tells screen readers
    } else if (was != index) {
        TellScreenReaders(index, QAccessible::Focus);
    }
}

bool KeyboardView::HasKeyFocus(int index) const { return At(index).Shown && index == m_Focus && hasFocus(); }

std::vector<int> KeyboardView::KeysAt(QPoint point) const {
    std::vector<int> hits;
    for (int i = 0; i < KeyCount(); ++i) {
        const QRect r = Place(m_Keys[static_cast<std::size_t>(i)]);
        // QRect::right() is left + width - 1, so the true edges are worked out by hand. A key with
        // left 10 and width 20 is hit from x 11 to 29, but not at 10 or 30.
        const int right = r.left() + r.width();
        const int bottom = r.top() + r.height();
        if (r.left() < point.x() && point.x() < right && r.top() < point.y() && point.y() < bottom) hits.push_back(i);
    }
    return hits;
}

std::optional<int> KeyboardView::ShownKeyAt(QPoint point) const {
    for (int i = 0; i < KeyCount(); ++i) {
        const Key& key = m_Keys[static_cast<std::size_t>(i)];
        // contains() counts the edge pixels: the same key with left 10 and width 20 is hit from 10
        // to 29. Where shown keys overlap, the lowest index wins.
        if (key.Shown && Place(key).contains(point)) return i;
    }
    return std::nullopt;
}

void KeyboardView::ActivateKey(int index) {
    // A hidden key or a disabled view is ignored silently, while a bad index throws. Input
    // handlers rely on this test and do not repeat it.
    if (!At(index).Shown || !isEnabled()) return;
    emit KeyActivated(index);
}

void KeyboardView::SwapKey(int index) {
    if (!m_SwapOffered || !At(index).Shown || !isEnabled()) return;
    emit KeySwapActivated(index);
}

std::vector<int> KeyboardView::ShownKeys() const {
    std::vector<int> shown;
    for (int i = 0; i < KeyCount(); ++i) {
        if (m_Keys[static_cast<std::size_t>(i)].Shown) shown.push_back(i);
    }
    return shown;
}

// Counts the shown keys before this one. With key 1 hidden, key 2 is child 1, the same number
// under which KeyboardViewAccessible::child finds it.
int KeyboardView::ChildOf(int index) const {
    if (!At(index).Shown) return -1;
    int child = 0;
    for (int i = 0; i < index; ++i) child += m_Keys[static_cast<std::size_t>(i)].Shown ? 1 : 0;
    return child;
}

QAccessibleInterface* KeyboardView::KeyAccessible(int index) const {
    At(index);  // checks the index
    // A reference into the cache, so the id registered below is stored for the next call. The
    // cache is mutable because readers reach it through const queries.
    QAccessible::Id& id = m_Accessible[static_cast<std::size_t>(index)];
    if (id == 0) {
        id = QAccessible::registerAccessibleInterface(new KeyAccessibleObject(const_cast<KeyboardView*>(this), index));
    }
    return QAccessible::accessibleInterface(id);
}

// The event names the view plus a child number, which Qt resolves through the view's accessible
// object; hence the place among the shown keys and not the key index. With accessibility inactive
// it returns before counting anything.
void KeyboardView::TellScreenReaders(int index, QAccessible::Event event) const {
    if (!QAccessible::isActive()) return;
    const int child = ChildOf(index);
    if (child < 0) return;
    QAccessibleEvent tell(const_cast<KeyboardView*>(this), event);
    tell.setChild(child);
    QAccessible::updateAccessibility(&tell);
}

QFont KeyboardView::KeyFont() const {
    // A zoomed view draws its keys at their zoomed rectangles in a zoomed
    // font, so that captions are hinted as any widget's text is.
    QFont key_font = font();
    if (m_Zoom != 1.0) key_font.setPointSizeF(key_font.pointSizeF() * m_Zoom);
    return key_font;
}

// Reads m_Keys without a range check, so the index must come from a loop over the keys, as in
// paintEvent. The caller passes the view's focus state in, to ask for it once per paint.
KeyFace KeyboardView::FaceOf(int index, bool focused) const {
    const Key& key = m_Keys[static_cast<std::size_t>(index)];
    KeyFace face;
    face.Caption = key.Caption;
    face.Picture = key.Picture;
    face.TextColour = key.TextColour;
    face.Pressed = IsDown(index) || key.Picked;
    face.Lit = key.Lit;
    face.Focused = focused && index == m_Focus;
    face.Disabled = !isEnabled();
    face.Zoom = m_Zoom;
    return face;
}

void KeyboardView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setBackgroundMode(Qt::TransparentMode);
    const bool focused = hasFocus();
    const QFont key_font = KeyFont();
    for (int i = 0; i < KeyCount(); ++i) {
        const Key& key = m_Keys[static_cast<std::size_t>(i)];
        const QRect place = Place(key);
        // Keys outside the area to repaint are skipped, which is what makes UpdateKey cheap. The
        // rest are drawn in index order, so a later key covers an earlier one where they overlap.
        if (!key.Shown || !event->rect().intersects(place)) continue;
        DrawKeyFace(painter, *this, place, FaceOf(i, focused), key_font, m_Colours);
    }
}

void KeyboardView::SetMouseInside(bool inside) {
    // Moves that stay on one side of the key's edge cost no repaint.
    if (m_MouseInside == inside) return;
    m_MouseInside = inside;
    if (m_MouseKey >= 0) UpdateKey(m_MouseKey);
}

void KeyboardView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // An ignored mouse event goes on to the parent widget.
        event->ignore();
        return;
    }
    const std::optional<int> key = ShownKeyAt(event->position().toPoint());
    if (!key) {
        event->ignore();
        return;
    }
    m_MouseKey = *key;
    m_MouseInside = true;
    UpdateKey(*key);
    // A click gives the key the keyboard focus.
    SetFocusKey(*key, Qt::MouseFocusReason);
    // Emitted last, with the press fully recorded, so a slot may call CancelPress or SetHeldDown
    // and have the final word.
    emit KeyPressed(*key);
}

void KeyboardView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A fast second click presses the key again instead of being lost.
    mousePressEvent(event);
}

void KeyboardView::mouseMoveEvent(QMouseEvent* event) {
    if (m_MouseKey < 0) {
        event->ignore();
        return;
    }
    // While the button is down Qt keeps sending moves to this widget even outside it, so leaving
    // the key and coming back are both noticed.
    SetMouseInside(KeyRect(m_MouseKey).contains(event->position().toPoint()));
}

void KeyboardView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_MouseKey < 0) {
        event->ignore();
        return;
    }
    const int key = m_MouseKey;
    const bool on_key = KeyRect(key).contains(event->position().toPoint());
    // The press is cleared before ActivateKey, since a slot may replace the keys or look at
    // IsDown; from then on only the local copies are used.
    m_MouseKey = -1;
    m_MouseInside = false;
    UpdateKey(key);
    if (on_key) ActivateKey(key);
}

void KeyboardView::keyPressEvent(QKeyEvent* event) {
    if (m_Focus < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        // Shift and the keypad flag are let through; Space with Ctrl, Alt or Meta goes to QWidget
        // instead.
        if (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) break;
        if (!event->isAutoRepeat() && m_SpaceKey < 0) {
            // Remembers the key Space went down on. If the arrows move the focus before the
            // release, the remembered key is still the one activated. Auto-repeat changes nothing
            // but is accepted below, so it does not reach the parent.
            m_SpaceKey = m_Focus;
            UpdateKey(m_Focus);
        }
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter activates the key like Space; it never reaches the dialog,
        // whose default-button handling it would otherwise be.
        if (!event->isAutoRepeat()) ActivateKey(m_Focus);
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        MoveFocus(static_cast<Qt::Key>(event->key()));
        event->accept();
        return;
    default: break;
    }
    QWidget::keyPressEvent(event);
}

void KeyboardView::keyReleaseEvent(QKeyEvent* event) {
    // Holding a key can produce auto-repeat releases; they are passed over so that one long press
    // activates once. A press ended by focusOutEvent or SetShown has m_SpaceKey at -1 and also
    // goes to QWidget.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && m_SpaceKey >= 0) {
        const int key = m_SpaceKey;
        m_SpaceKey = -1;
        UpdateKey(key);
        ActivateKey(key);
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void KeyboardView::MoveFocus(Qt::Key key) {
    const std::vector<int> shown = ShownKeys();
    std::vector<QRect> places;
    places.reserve(shown.size());
    // shown.size() stands for "no shown key has the focus", which happens when m_Focus is -1 or
    // hidden. The target that comes back is a position in places, so it is turned into a key index
    // through shown.
    std::size_t here = shown.size();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        places.push_back(KeyRect(shown[i]));
        if (shown[i] == m_Focus) here = i;
    }
    if (const std::optional<std::size_t> target = KeyFocusTarget(places, here, key)) {
        SetFocusKey(shown[*target], Qt::OtherFocusReason);
    }
}

void KeyboardView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (m_Focus >= 0) {
        UpdateKey(m_Focus);
        TellScreenReaders(m_Focus, QAccessible::Focus);
    }
}

void KeyboardView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (m_SpaceKey >= 0) {
        // Space let go elsewhere presses nothing.
        const int key = m_SpaceKey;
        m_SpaceKey = -1;
        UpdateKey(key);
    }
    // Repaints the focus key so that its focus frame disappears.
    if (m_Focus >= 0) UpdateKey(m_Focus);
}

void KeyboardView::CancelPress() {
    // After this the coming release finds no pressed key and is ignored.
    if (m_MouseKey < 0) return;
    const int key = m_MouseKey;
    m_MouseKey = -1;
    m_MouseInside = false;
    UpdateKey(key);
}

bool KeyboardView::event(QEvent* event) {
    // A press whose mouse was taken away (a popup, another window's grab)
    // ends without activating its key.
    if (event->type() == QEvent::UngrabMouse) CancelPress();
    // The base class must still get the event, as it is what calls the mouse, key, focus and paint
    // handlers above.
    return QWidget::event(event);
}

void KeyboardView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Disabling changes the look of all keys at once. A press under way is not cleared here;
    // ActivateKey refuses it if the view is still disabled at the release.
    if (event->type() == QEvent::EnabledChange) update();
}
