#include "ui/key_button.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVector>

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

size_t Index(CButtonST::StateColour which) { return static_cast<size_t>(which); }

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

}  // namespace

CButtonST::CButtonST(QWidget* parent) : QAbstractButton(parent) {
    const QPalette& system = palette();
    const auto colour = [&system](QPalette::ColorRole role) { return system.color(QPalette::Active, role); };
    const QColor face = colour(QPalette::Button);
    const QColor caption = colour(QPalette::ButtonText);
    StateColours[Index(StateColour::BackColourIn)] = face;
    StateColours[Index(StateColour::TextColourIn)] = caption;
    StateColours[Index(StateColour::BackColourOut)] = face;
    StateColours[Index(StateColour::TextColourOut)] = caption;
    StateColours[Index(StateColour::BackColourFocus)] = face;
    HighlightColour = colour(QPalette::Light);
    LightColour = colour(QPalette::Midlight);
    DarkShadowColour = colour(QPalette::Shadow);
    ShadowColour = colour(QPalette::Dark);

    QFont key_font = QApplication::font();
    key_font.setPointSize(KeyFontPointSize);
    // A page of keys already passes this font down; setting it again per key
    // costs at start-up.
    if (font() != key_font) setFont(key_font);
    // A click gives the key the keyboard focus.
    setFocusPolicy(Qt::StrongFocus);
    // Only flat keys follow the pointer.
    setAttribute(Qt::WA_Hover, Flat);
}

CButtonST::~CButtonST() = default;

void CButtonST::SetPictureById(int resource_id) {
    // The number is kept even when no picture of that number exists.
    PictureIdValue = resource_id;
    SetPicture(LoadPictureResource(resource_id), QColor::fromRgb(TransparentColour));
}

void CButtonST::ClearPicture() {
    Picture = QPixmap();
    Mask = QBitmap();
    DisabledSilhouette = QBitmap();
    SourcePicture = QImage();
}

const QBitmap& CButtonST::Silhouette() const {
    if (DisabledSilhouette.isNull() && !SourcePicture.isNull()) {
        const QRgb key = Transparent.rgb();
        QImage silhouette(SourcePicture.size(), QImage::Format_Mono);
        silhouette.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});  // 1 = set
        silhouette.fill(0);
        for (int y = 0; y < SourcePicture.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(SourcePicture.constScanLine(y));
            for (int x = 0; x < SourcePicture.width(); ++x) {
                if (line[x] != key && qGray(line[x]) < 128) silhouette.setPixel(x, y, 1);
            }
        }
        DisabledSilhouette = QBitmap::fromImage(silhouette);
    }
    return DisabledSilhouette;
}

int CButtonST::SetPicture(const QImage& picture, QColor transparent) {
    ClearPicture();
    if (picture.isNull()) {
        update();
        return PictureSet;
    }
    Transparent = transparent;
    if (picture.width() <= 0 || picture.height() <= 0) {
        update();
        return PictureSizeUnreadable;
    }
    QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb key = transparent.rgb();
    // Made once here, not on each paint. In a Qt bitmap the set (black)
    // pixels are the drawn ones; MaskInColor gives exactly that.
    Mask = QBitmap::fromImage(image.createMaskFromColor(key, Qt::MaskInColor));
    if (Mask.isNull()) {
        update();
        return PictureMaskFailed;
    }
    SourcePicture = image;  // for the disabled look, made when first needed
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == key) line[x] = qRgb(0, 0, 0);
        }
    }
    Picture = QPixmap::fromImage(image);
    Picture.setMask(Mask);
    update();
    return PictureSet;
}

void CButtonST::SetPictureAlign(PictureAlignment alignment, bool repaint) {
    Alignment = alignment;
    if (repaint) update();
}

void CButtonST::SetFlatLook(bool flat, bool repaint) {
    Flat = flat;
    setAttribute(Qt::WA_Hover, flat);
    if (repaint) update();
}

void CButtonST::SetStateColour(StateColour which, QColor colour, bool repaint) {
    StateColours[Index(which)] = colour;
    if (repaint) update();
}

QColor CButtonST::GetStateColour(StateColour which) const { return StateColours[Index(which)]; }

QSize CButtonST::sizeHint() const {
    // A plain key of the pages: 19 x 19 dialog units.
    return QSize(29, 31).expandedTo(QSize(fontMetrics().horizontalAdvance(text()) + 8, 31));
}

void CButtonST::mouseDoubleClickEvent(QMouseEvent* event) {
    // A fast second click presses the key again instead of being lost.
    QAbstractButton::mousePressEvent(event);
}

void CButtonST::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setBackgroundMode(Qt::TransparentMode);

    const bool pressed = isDown();
    const bool focused = hasFocus();
    const bool disabled = !isEnabled();
    const bool in = pressed || (Flat && underMouse());

    QRect r = rect();
    if (focused) {
        Frame(painter, r, FocusFrameColour);
        r.adjust(1, 1, -1, -1);
    }

    const QColor ground = in        ? StateColours[Index(StateColour::BackColourIn)]
                          : focused ? StateColours[Index(StateColour::BackColourFocus)]
                                    : StateColours[Index(StateColour::BackColourOut)];
    painter.fillRect(r, ground);
    DrawBorder(painter, r, pressed);

    QRect c = rect();
    if (HasPicture()) {
        QPoint at((width() - Picture.width()) / 2, (height() - Picture.height()) / 2);
        if (Alignment == PictureAlignment::Overlap && !text().isEmpty()) {
            at.setY(PictureTopUnderCaption);
            c = QRect(QPoint(0, CaptionStripTop), QPoint(width() - 1, CaptionStripBottom - 1));
        }
        if (pressed) at += QPoint(1, 1);
        DrawPicture(painter, at, disabled);
    }
    if (!text().isEmpty()) DrawCaption(painter, c, pressed, disabled);
    if (focused) DrawFocusRectangle(painter, r.adjusted(3, 3, -3, -3), ground);
}

void CButtonST::DrawBorder(QPainter& painter, const QRect& r, bool pressed) const {
    if (pressed) {
        Frame(painter, r, ShadowColour);
        return;
    }
    if (Flat) return;
    // Right and bottom are exclusive, as in the description of the look.
    const int left = r.left();
    const int top = r.top();
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    // Outer light edge on top and left, inner light edge inside it.
    Run(painter, left, top, 1, bottom - top, HighlightColour);
    Run(painter, left, top, right - left, 1, HighlightColour);
    Run(painter, left + 1, top + 1, 1, bottom - top - 1, LightColour);
    Run(painter, left + 1, top + 1, right - left - 1, 1, LightColour);
    // Outer dark edge on bottom and right, inner shadow inside it.
    Run(painter, left, bottom - 1, right - left, 1, DarkShadowColour);
    Run(painter, right - 1, top, 1, bottom - top, DarkShadowColour);
    Run(painter, left + 1, bottom - 2, right - left - 2, 1, ShadowColour);
    Run(painter, right - 2, top + 1, 1, bottom - top - 2, ShadowColour);
}

void CButtonST::DrawPicture(QPainter& painter, QPoint at, bool disabled) const {
    painter.save();
    painter.setClipRect(rect());
    if (disabled) {
        // Embossed: the dark parts of the picture in the light edge colour,
        // then one pixel up-left in the shadow colour.
        painter.setPen(HighlightColour);
        const QBitmap& silhouette = Silhouette();
        painter.drawPixmap(at + QPoint(1, 1), silhouette);
        painter.setPen(ShadowColour);
        painter.drawPixmap(at, silhouette);
    } else {
        painter.drawPixmap(at, Picture);
    }
    painter.restore();
}

void CButtonST::DrawCaption(QPainter& painter, QRect c, bool pressed, bool disabled) const {
    if (pressed) c.translate(1, 1);
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
    const QSize measured = painter.fontMetrics().boundingRect(c, flags, text()).size();
    // Integer halves that round toward zero, so an overwide caption shifts left.
    const QRect m(c.topLeft() + QPoint((c.width() - measured.width()) / 2, (c.height() - measured.height()) / 2),
                  measured);
    if (disabled) {
        painter.setPen(HighlightColour);
        painter.drawText(m.translated(1, 1), flags | Qt::TextDontClip, text());
        painter.setPen(ShadowColour);
        painter.drawText(m, flags | Qt::TextDontClip, text());
        return;
    }
    painter.setPen(pressed ? StateColours[Index(StateColour::TextColourIn)]
                           : StateColours[Index(StateColour::TextColourOut)]);
    painter.drawText(m, flags | Qt::TextDontClip, text());
}

void CButtonST::DrawFocusRectangle(QPainter& painter, const QRect& r, QColor ground) const {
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
