#pragma once

#include <QAccessible>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "ui/key_face.h"
#include "ui/zoom.h"

// One on-screen keyboard: its keys are rectangles inside this one widget,
// drawn in one paint pass as ui/key_face.h says, each handed to screen
// readers as an accessible child (a button with its name, description and
// the "Press" and "SetFocus" actions).
//
// A key behaves as a push button: a click on it (press and release on the
// same key), Space, Enter or a screen reader's "Press" activates it; the
// arrow keys, Home and End move the focus between the shown keys by their
// places. The view has one focus key, drawn with the focus frame while the
// view has the keyboard focus; Tab enters and leaves the view as a whole.
//
// Keys are numbered from 0 in the order they were given. Every index
// argument must be below KeyCount(), else std::out_of_range.
//
// The colours come from the system palette once, at construction; only the
// caption's colour is the caller's (an edited key's red text). A caption uses
// the view's font (the application font at 8 points at first), stepped down
// (not below 6 points) where it would not fit on one line inside the border.
// The name of a key's second accessible action, where the view offers it.
inline constexpr char SwapActionName[] = "Swap";

class KeyboardView : public QWidget, public ZoomsItsInside {
    Q_OBJECT

public:
    // Result of SetPicture.
    enum PictureResult { PictureSet = 0, PictureSizeUnreadable = 1, PictureMaskFailed = 2 };

    // Colour of a picture's pixels that let the key show through.
    static constexpr QRgb TransparentColour = KeyLegend::TransparentColour;

    // Pixels of the raised border on each side; the caption stays inside it.
    static constexpr int BorderWidth = KeyBorderWidth;

    // A key as it is given to the view: its rectangle in the view, its caption
    // and whether it is shown.
    struct KeyPlace {
        QRect Rect;
        QString Caption;
        bool Shown = true;
    };

    explicit KeyboardView(QWidget* parent = nullptr);
    ~KeyboardView() override;

    // Makes the keys, replacing any earlier ones.
    void SetKeys(const std::vector<KeyPlace>& keys);
    int KeyCount() const { return static_cast<int>(m_Keys.size()); }

    QRect KeyRect(int index) const;  // in the view, at the view's zoom

    // Keys are given at actual size (zoom 1). At another zoom the keys'
    // rectangles scale, edge by edge, and each key is drawn at its zoomed
    // rectangle in the zoomed font, its picture scaled (ui/key_face.h).
    double Zoom() const { return m_Zoom; }
    void SetZoom(double zoom) override;
    QString Caption(int index) const;
    void SetCaption(int index, const QString& caption);

    // Number of the picture resource shown, -1 for none. It keeps the number
    // even when no picture of that number exists.
    int PictureId(int index) const;
    void SetPictureById(int index, int resource_id);
    // Shows the picture (a null image removes it). Pixels of the transparent
    // colour are left out. Returns a PictureResult; callers may ignore it.
    int SetPicture(int index, const QImage& picture, QColor transparent = QColor::fromRgb(TransparentColour));
    bool HasPicture(int index) const;
    QSize PictureSize(int index) const;

    // The caption's colour, pressed or not; the system button text at first.
    QColor TextColour(int index) const;
    void SetTextColour(int index, QColor colour);

    // The font the caption is drawn in: the view's font, or a smaller size of
    // it that keeps the caption on one line inside the border.
    QFont CaptionFont(int index) const;

    // A hidden key keeps its place and its state; it is neither drawn nor
    // reachable by the focus, and screen readers do not see it.
    bool IsShown(int index) const;
    void SetShown(int index, bool shown);

    // A key picked for a drop by activation is drawn pressed until the drop
    // or the cancel, whatever happens to the focus and the mouse meanwhile.
    bool IsPicked(int index) const;
    void SetPicked(int index, bool picked);

    // Drawn pushed: held by the mouse (while the pointer is on it) or by
    // Space, or held down by the caller (a drag holds its key until the
    // release, wherever the pointer goes).
    bool IsDown(int index) const;
    void SetHeldDown(int index, bool held);

    // Lit (Test Keys): drawn inverted inside a thick border, as
    // ui/key_face.h says, until unlit; screen readers read it as checked.
    bool IsLit(int index) const;
    void SetLit(int index, bool lit);

    // What screen readers call the key (its caption unless set) and what it
    // is for.
    QString Name(int index) const;
    void SetName(int index, const QString& name);
    QString Description(int index) const;
    void SetDescription(int index, const QString& description);

    // The key the focus is on inside the view, -1 before there are keys.
    int FocusKey() const { return m_Focus; }
    // Puts the focus on a shown key and gives the view the keyboard focus.
    void SetFocusKey(int index, Qt::FocusReason reason = Qt::OtherFocusReason);
    bool HasKeyFocus(int index) const;

    // Every key (hidden ones too) whose rectangle holds the point strictly
    // inside, a point in the view; an edge hits nothing.
    std::vector<int> KeysAt(QPoint point) const;
    // The shown key under a point of the view (edges included), if any.
    std::optional<int> ShownKeyAt(QPoint point) const;

    // As a click on the key: KeyActivated, if the key is shown and the view
    // enabled.
    void ActivateKey(int index);
    // Whether screen readers are offered a second action on each key,
    // SwapActionName, the activation with Shift held; off at first.
    void SetSwapOffered(bool offered) { m_SwapOffered = offered; }
    bool SwapOffered() const { return m_SwapOffered; }
    // That action: KeySwapActivated, if offered, the key shown and the view
    // enabled.
    void SwapKey(int index);
    // Forgets a mouse press under way: its release activates nothing.
    void CancelPress();

    // The screen readers' object of a key (made on first use, owned by the
    // view).
    QAccessibleInterface* KeyAccessible(int index) const;
    // The shown keys in order: the screen readers' children.
    std::vector<int> ShownKeys() const;

signals:
    // A click, Space, Enter or a screen reader's "Press".
    void KeyActivated(int index);
    // The left mouse button went down on a shown key.
    void KeyPressed(int index);
    // A screen reader's "Swap" (SwapOffered).
    void KeySwapActivated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Key {
        QRect Rect;  // at actual size; Place() gives it at the view's zoom
        QString Caption;
        bool Shown = true;
        int PictureId = -1;
        const KeyLegend* Picture = nullptr;  // the resource's, or OwnPicture
        std::shared_ptr<KeyLegend> OwnPicture;
        QColor TextColour;
        bool Picked = false;
        bool Held = false;
        bool Lit = false;
        QString Name;  // empty: the caption
        QString Description;
    };

    Key& At(int index);
    QRect Place(const Key& key) const;
    const Key& At(int index) const;
    void UpdateKey(int index);
    void MoveFocus(Qt::Key key);
    void SetMouseInside(bool inside);
    void TellScreenReaders(int index, QAccessible::Event event) const;
    int ChildOf(int index) const;  // the key's place among the shown keys, -1 if hidden
    QFont KeyFont() const;         // the captions' font, at the view's zoom
    KeyFace FaceOf(int index, bool focused) const;

    std::vector<Key> m_Keys;
    double m_Zoom = 1.0;
    KeyColours m_Colours;  // of the system palette, read once
    int m_Focus = -1;
    int m_MouseKey = -1;  // pressed by the mouse, until the release
    bool m_MouseInside = false;
    int m_SpaceKey = -1;                                // held by Space, until its release
    bool m_SwapOffered = false;
    mutable std::vector<QAccessible::Id> m_Accessible;  // by key, 0: not made yet
};
