#include "ui/key_button.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVector>

#include "ui/fit_text.h"
#include "ui/picture_registry.h"

KeyButton::KeyButton(QWidget* parent) : QAbstractButton(parent), m_Colours(KeyColours::FromPalette(palette())) {
    m_TextColour = m_Colours.Text;
    QFont key_font = QApplication::font();
    key_font.setPointSize(KeyFontPointSize);
    // A page of keys already passes this font down; setting it again per key
    // costs at start-up.
    if (font() != key_font) setFont(key_font);
    // A click gives the key the keyboard focus.
    setFocusPolicy(Qt::StrongFocus);
}

KeyButton::~KeyButton() = default;

void KeyButton::SetPictureById(int resource_id) {
    // The number is kept even when no picture of that number exists.
    m_PictureId = resource_id;
    m_Picture = KeyLegendOfResource(resource_id);
    update();
}

int KeyButton::SetPicture(const QImage& picture, QColor transparent) {
    m_Picture = KeyLegend(picture, transparent);
    update();
    switch (m_Picture.State()) {
    case KeyLegend::Result::Set: return PictureSet;
    case KeyLegend::Result::SizeUnreadable: return PictureSizeUnreadable;
    case KeyLegend::Result::MaskFailed: return PictureMaskFailed;
    }
    return PictureSet;
}

void KeyButton::SetTextColour(QColor colour) {
    if (m_TextColour == colour) return;
    m_TextColour = colour;
    update();
}

QSize KeyButton::sizeHint() const {
    // A plain key of the pages: 19 x 19 dialog units.
    return QSize(29, 31).expandedTo(QSize(fontMetrics().horizontalAdvance(text()) + 8, 31));
}

QFont KeyButton::CaptionFont() const { return KeyCaptionFont(*this, text(), font(), width()); }

void KeyButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // A fast second click presses the key again instead of being lost.
    QAbstractButton::mousePressEvent(event);
}

void KeyButton::SetPicked(bool picked) {
    if (m_Picked == picked) return;
    m_Picked = picked;
    update();
}

void KeyButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter activates the key like Space; it never reaches the dialog,
        // whose default-button handling it would otherwise be.
        if (!event->isAutoRepeat()) click();
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        emit FocusMoveAsked(static_cast<Qt::Key>(event->key()));
        event->accept();
        return;
    default: QAbstractButton::keyPressEvent(event);
    }
}

void KeyButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setBackgroundMode(Qt::TransparentMode);
    KeyFace face;
    face.Caption = text();
    face.Picture = &m_Picture;
    face.TextColour = m_TextColour;
    face.Pressed = isDown() || m_Picked;
    face.Focused = hasFocus();
    face.Disabled = !isEnabled();
    DrawKeyFace(painter, *this, rect(), face, font(), m_Colours);
}
