#include "ui/key_button.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVector>

#include "ui/fit_text.h"
#include "ui/picture_registry.h"

namespace {

// With a caption, the picture sits under it: the caption gets the strip from
// 3 to 20 pixels below the key's top edge and the picture starts at 17.
constexpr int CaptionStripTop = 3;
constexpr int CaptionStripBottom = 20;
constexpr int PictureTopUnderCaption = 17;

// The pages are laid out for an 8-point dialog font.
constexpr int KeyFontPointSize = 8;

constexpr QColor FocusFrameColour(0, 0, 0);

// A run of pixels from (x, y) with the given size; spares QPainter's line
// rules, which differ at the end points from the pixel runs we want.
void Run(QPainter& painter, int x, int y, int width, int height, const QColor& colour) {
    if (width > 0 && height > 0) painter.fillRect(QRect(x, y, width, height), colour);
}

void Frame(QPainter& painter, const QRect& r, const QColor& colour) {
    Run(painter, r.left(), r.top(), r.width(), 1, colour);
    Run(painter, r.left(), r.bottom(), r.width(), 1, colour);
    Run(painter, r.left(), r.top(), 1, r.height(), colour);
    Run(painter, r.right(), r.top(), 1, r.height(), colour);
}

constexpr int CaptionFlags = Qt::AlignHCenter | Qt::TextWordWrap;

}  // namespace

const KeyButton::CaptionLayout& KeyButton::CaptionLayoutFor(const QWidget& key, const QString& text,
                                                            const QFont& font, int key_width, const QRect& area) {
    // Both keyboards show the same captions on keys of a few sizes: each
    // caption is fitted and measured once per font and place, not on every paint.
    static QHash<QString, CaptionLayout> layouts;
    const QString name = text + QChar(0x1F) + font.key() + QChar(0x1F) + QString::number(key.logicalDpiY()) +
                         QChar(0x1F) + QString::number(key_width) + QChar('x') + QString::number(area.width()) +
                         QChar('x') + QString::number(area.height());
    auto found = layouts.constFind(name);
    if (found != layouts.constEnd()) return *found;
    CaptionLayout layout;
    // A caption that no size down to 6 points keeps on one line (a long
    // caption dropped onto a small key) wraps at the key's own size instead.
    layout.Font = FontFittingWidth(font, text, key_width - 2 * BorderWidth).value_or(font);
    layout.Size = QFontMetrics(layout.Font, &key).boundingRect(area, CaptionFlags, text).size();
    return *layouts.insert(name, layout);
}

KeyButton::KeyButton(QWidget* parent) : QAbstractButton(parent) {
    const QPalette& system = palette();
    const auto colour = [&system](QPalette::ColorRole role) { return system.color(QPalette::Active, role); };
    m_FaceColour = colour(QPalette::Button);
    m_TextColour = colour(QPalette::ButtonText);
    m_HighlightColour = colour(QPalette::Light);
    m_LightColour = colour(QPalette::Midlight);
    m_DarkShadowColour = colour(QPalette::Shadow);
    m_ShadowColour = colour(QPalette::Dark);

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
    SetPicture(LoadPictureResource(resource_id), QColor::fromRgb(TransparentColour));
}

void KeyButton::ClearPicture() {
    m_Picture = QPixmap();
    m_Mask = QBitmap();
    m_DisabledSilhouette = QBitmap();
    m_SourcePicture = QImage();
}

const QBitmap& KeyButton::Silhouette() const {
    if (m_DisabledSilhouette.isNull() && !m_SourcePicture.isNull()) {
        const QRgb key = m_Transparent.rgb();
        QImage silhouette(m_SourcePicture.size(), QImage::Format_Mono);
        silhouette.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});  // 1 = set
        silhouette.fill(0);
        for (int y = 0; y < m_SourcePicture.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(m_SourcePicture.constScanLine(y));
            for (int x = 0; x < m_SourcePicture.width(); ++x) {
                if (line[x] != key && qGray(line[x]) < 128) silhouette.setPixel(x, y, 1);
            }
        }
        m_DisabledSilhouette = QBitmap::fromImage(silhouette);
    }
    return m_DisabledSilhouette;
}

int KeyButton::SetPicture(const QImage& picture, QColor transparent) {
    ClearPicture();
    if (picture.isNull()) {
        update();
        return PictureSet;
    }
    m_Transparent = transparent;
    if (picture.width() <= 0 || picture.height() <= 0) {
        update();
        return PictureSizeUnreadable;
    }
    QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb key = transparent.rgb();
    // Made once here, not on each paint. In a Qt bitmap the set (black)
    // pixels are the drawn ones; MaskInColor gives exactly that.
    m_Mask = QBitmap::fromImage(image.createMaskFromColor(key, Qt::MaskInColor));
    if (m_Mask.isNull()) {
        update();
        return PictureMaskFailed;
    }
    m_SourcePicture = image;  // for the disabled look, made when first needed
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == key) line[x] = qRgb(0, 0, 0);
        }
    }
    m_Picture = QPixmap::fromImage(image);
    m_Picture.setMask(m_Mask);
    update();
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

QFont KeyButton::CaptionFont() const { return CaptionLayoutFor(*this, text(), font(), width(), rect()).Font; }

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
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

void KeyButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setBackgroundMode(Qt::TransparentMode);

    const bool pressed = isDown() || m_Picked;
    const bool focused = hasFocus();
    const bool disabled = !isEnabled();

    QRect r = rect();
    if (focused) {
        Frame(painter, r, FocusFrameColour);
        r.adjust(1, 1, -1, -1);
    }

    const QColor ground = m_FaceColour;
    painter.fillRect(r, ground);
    DrawBorder(painter, r, pressed);

    QRect c = rect();
    if (HasPicture()) {
        QPoint at((width() - m_Picture.width()) / 2, (height() - m_Picture.height()) / 2);
        if (!text().isEmpty()) {
            at.setY(PictureTopUnderCaption);
            c = QRect(QPoint(0, CaptionStripTop), QPoint(width() - 1, CaptionStripBottom - 1));
        }
        if (pressed) at += QPoint(1, 1);
        DrawPicture(painter, at, disabled);
    }
    if (!text().isEmpty()) {
        const CaptionLayout& layout = CaptionLayoutFor(*this, text(), font(), width(), c);
        painter.setFont(layout.Font);
        DrawCaption(painter, c, layout.Size, pressed, disabled);
    }
    if (focused) DrawFocusRectangle(painter, r.adjusted(3, 3, -3, -3), ground);
}

void KeyButton::DrawBorder(QPainter& painter, const QRect& r, bool pressed) const {
    if (pressed) {
        Frame(painter, r, m_ShadowColour);
        return;
    }
    // Right and bottom are exclusive, as in the description of the look.
    const int left = r.left();
    const int top = r.top();
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    // Outer light edge on top and left, inner light edge inside it.
    Run(painter, left, top, 1, bottom - top, m_HighlightColour);
    Run(painter, left, top, right - left, 1, m_HighlightColour);
    Run(painter, left + 1, top + 1, 1, bottom - top - 1, m_LightColour);
    Run(painter, left + 1, top + 1, right - left - 1, 1, m_LightColour);
    // Outer dark edge on bottom and right, inner shadow inside it.
    Run(painter, left, bottom - 1, right - left, 1, m_DarkShadowColour);
    Run(painter, right - 1, top, 1, bottom - top, m_DarkShadowColour);
    Run(painter, left + 1, bottom - 2, right - left - 2, 1, m_ShadowColour);
    Run(painter, right - 2, top + 1, 1, bottom - top - 2, m_ShadowColour);
}

void KeyButton::DrawPicture(QPainter& painter, QPoint at, bool disabled) const {
    painter.save();
    painter.setClipRect(rect());
    if (disabled) {
        // Embossed: the dark parts of the picture in the light edge colour,
        // then one pixel up-left in the shadow colour.
        painter.setPen(m_HighlightColour);
        const QBitmap& silhouette = Silhouette();
        painter.drawPixmap(at + QPoint(1, 1), silhouette);
        painter.setPen(m_ShadowColour);
        painter.drawPixmap(at, silhouette);
    } else {
        painter.drawPixmap(at, m_Picture);
    }
    painter.restore();
}

void KeyButton::DrawCaption(QPainter& painter, QRect c, QSize measured, bool pressed, bool disabled) const {
    if (pressed) c.translate(1, 1);
    // Integer halves that round toward zero, so an overwide caption shifts left.
    const QRect m(c.topLeft() + QPoint((c.width() - measured.width()) / 2, (c.height() - measured.height()) / 2),
                  measured);
    constexpr int flags = CaptionFlags;
    if (disabled) {
        painter.setPen(m_HighlightColour);
        painter.drawText(m.translated(1, 1), flags | Qt::TextDontClip, text());
        painter.setPen(m_ShadowColour);
        painter.drawText(m, flags | Qt::TextDontClip, text());
        return;
    }
    painter.setPen(m_TextColour);
    painter.drawText(m, flags | Qt::TextDontClip, text());
}

void KeyButton::DrawFocusRectangle(QPainter& painter, const QRect& r, QColor ground) const {
    if (r.width() <= 0 || r.height() <= 0) return;
    // Every other pixel, in the colour that inverts the key's ground.
    QVector<QPoint> dots;
    const auto dot = [&dots](int x, int y) {
        if ((x + y) % 2 == 0) dots.append(QPoint(x, y));
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        dot(x, r.top());
        if (r.bottom() != r.top()) dot(x, r.bottom());
    }
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        dot(r.left(), y);
        if (r.right() != r.left()) dot(r.right(), y);
    }
    painter.setPen(QColor(255 - ground.red(), 255 - ground.green(), 255 - ground.blue()));
    painter.drawPoints(dots.constData(), static_cast<int>(dots.size()));
}
