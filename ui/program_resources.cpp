#include "ui/program_resources.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProxyStyle>
#include <QRegion>
#include <QStyleOption>
#include <QWidget>
#include <qdrawutil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "ui/picture_registry.h"
#include "ui/zoom.h"

namespace {

// The screens' largest ratio of device pixels to window pixels.
qreal ScreenRatio() { return qApp != nullptr ? qApp->devicePixelRatio() : 1.0; }

}  // namespace

QCursor DragCursor() { return DragCursor(ScreenRatio()); }

QCursor DragCursor(qreal ratio) {
    // Drawn 32 pixels wide for a ratio of 1 and at 1.5, 2 and 3 times that:
    // the nearest drawing at or above the ratio, read only when asked for.
    constexpr int Base = 32;
    int size = 96;
    for (int drawn : {32, 48, 64}) {
        if (ratio <= qreal(drawn) / Base + 1e-3) {
            size = drawn;
            break;
        }
    }
    QPixmap picture = QPixmap::fromImage(ReadPictureResource(QStringLiteral(":/cursor/drag_%1.px").arg(size)));
    picture.setDevicePixelRatio(qreal(size) / Base);
    return QCursor(picture, 0, 0);
}

QIcon ProgramIcon() {
    // The icon is made once, of the sizes a window shows at the screen's
    // ratio: 16 to 64 pixels, and on a scaled screen the larger drawings that
    // 64 pixels take there. Those are not read where they are not needed.
    static const QIcon icon = [] {
        const qreal ratio = ScreenRatio();
        QIcon sizes;
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            if (size > 64 && size / 2 >= 64 * ratio) break;
            sizes.addPixmap(
                QPixmap::fromImage(ReadPictureResource(QStringLiteral(":/icons/%1x%1/quillo.px").arg(size))));
        }
        return sizes;
    }();
    return icon;
}

namespace {

// Fusion's margin above a group box frame, beside the title's height, and
// the width of the frame's edges in its picture.
constexpr int GroupBoxTopMargin = 3;
const QMargins GroupBoxFrameMargins(6, 6, 6, 6);

// The picture Fusion draws group box frames from, a copy of Qt's own kept in
// resources/style/ and packed at build time like the program's pictures.
// Fusion itself loads it by file name alone, and Qt then guesses the format
// by loading every image-format plugin with its libraries (SVG, JPEG, GIF,
// ...), eleven libraries and milliseconds before the window's first frame.
const FramePicture& GroupBoxFramePicture() {
    static const FramePicture picture(ReadPictureResource(QStringLiteral(":/style/group_box_frame.px")),
                                      GroupBoxFrameMargins);
    return picture;
}

class ProgramStyle : public QProxyStyle {
public:
    // Fusion's group box frame, drawn the same way from the same picture.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_FrameGroupBox || GroupBoxFramePicture().Picture.isNull() ||
            baseStyle()->name() != QLatin1String("fusion")) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const auto* box = qobject_cast<const QGroupBox*>(widget);
        int top = GroupBoxTopMargin;
        if (box == nullptr || box->isCheckable() || !box->title().isEmpty()) {
            top += qMax(pixelMetric(PM_ExclusiveIndicatorHeight, nullptr, nullptr), option->fontMetrics.height());
        }
        DrawFramePicture(*painter, option->rect.adjusted(0, top, 0, 0), GroupBoxFramePicture());
    }

    // A zoomed page's radios and check boxes (ui/zoom.h) have indicators of
    // its zoom, so that their captions keep their room.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        switch (metric) {
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
        case PM_RadioButtonLabelSpacing:
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_CheckBoxLabelSpacing: break;
        default: return value;
        }
        const double zoom = widget != nullptr ? widget->property(ZoomOfWidget).toDouble() : 0.0;
        if (zoom <= 0.0 || zoom == 1.0) return value;
        return std::max(1, static_cast<int>(std::lround(value * zoom)));
    }

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
        if (which != SP_ToolBarHorizontalExtensionButton) return QProxyStyle::standardIcon(which, option, widget);
        const bool right_to_left = widget != nullptr ? widget->isRightToLeft() : QApplication::isRightToLeft();
        QIcon icon;
        for (int side : {8, 16, 32}) icon.addPixmap(Chevron(side, right_to_left, widget));
        return icon;
    }

private:
    // Two arrowheads pointing the way the hidden menus continue.
    static QPixmap Chevron(int side, bool right_to_left, const QWidget* widget) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = widget != nullptr ? widget->palette().color(QPalette::ButtonText)
                                                : QApplication::palette().color(QPalette::ButtonText);
        painter.setPen(QPen(colour, side / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (right_to_left) {
            painter.translate(side, 0);
            painter.scale(-1, 1);
        }
        const double unit = side / 8.0;
        for (double x : {1.5, 4.5}) {
            QPainterPath head;
            head.moveTo(x * unit, 1.5 * unit);
            head.lineTo((x + 2) * unit, 4 * unit);
            head.lineTo(x * unit, 6.5 * unit);
            painter.drawPath(head);
        }
        return pixmap;
    }
};

// The edges of a 3 x 3 division of a rectangle by its margins, one way.
std::array<int, 4> Cuts(int start, int length, int before, int after) {
    return {start, start + before, start + length - after, start + length};
}

// Qt hands a drawing of more than about a hundred rows (a translucent fill,
// a smooth stretch) to a pool of threads that it starts on first use, most
// of a millisecond before the window's first frame. The same drawing a
// strip of rows at a time, through a clip, gives the same pixels without it.
std::vector<QRect> Strips(const QRect& area) {
    constexpr int Rows = 64;
    std::vector<QRect> strips;
    for (int y = area.top(); y <= area.bottom(); y += Rows) {
        strips.emplace_back(area.left(), y, area.width(), std::min(Rows, area.bottom() + 1 - y));
    }
    return strips;
}

}  // namespace

FramePicture::FramePicture(const QImage& picture, const QMargins& margins)
    : Picture(QPixmap::fromImage(picture)), Margins(margins) {
    const QRect centre = picture.rect().marginsRemoved(margins);
    if (picture.isNull() || centre.isEmpty()) return;
    const QRgb first = picture.pixel(centre.topLeft());
    // Only a colour whose premultiplied form is exact (black, as Fusion's
    // middle is, opaque or clear) is filled: it comes out the same whichever
    // way it is drawn. Qt's fills and scaled drawings round translucent
    // colours each their own way (the stretched edges of Fusion's picture
    // show it), so other colours keep the stretched drawing.
    const bool exact = qAlpha(first) == 0 || qAlpha(first) == 255 || (first & 0x00ffffffU) == 0;
    if (!exact) return;
    for (int y = centre.top(); y <= centre.bottom(); ++y) {
        for (int x = centre.left(); x <= centre.right(); ++x) {
            if (picture.pixel(x, y) != first) return;
        }
    }
    Centre = QColor::fromRgba(first);
}

void DrawFramePicture(QPainter& painter, const QRect& rect, const FramePicture& frame) {
    const QRect centre = rect.marginsRemoved(frame.Margins);
    const QRect source = frame.Picture.rect();
    const QRect source_centre = source.marginsRemoved(frame.Margins);
    if (!frame.Centre || centre.isEmpty() || source_centre.isEmpty()) {
        qDrawBorderPixmap(&painter, rect, frame.Margins, frame.Picture);
        return;
    }
    // Stretching the picture's middle over a keyboard's box blends every
    // pixel through a scaled drawing, a millisecond each time; a middle of
    // one colour is the same pixels filled. The corners and edges are drawn
    // one by one as qDrawBorderPixmap draws them: each part of the picture
    // stretched over its part of the frame.
    const std::array<int, 4> xs = Cuts(rect.left(), rect.width(), frame.Margins.left(), frame.Margins.right());
    const std::array<int, 4> ys = Cuts(rect.top(), rect.height(), frame.Margins.top(), frame.Margins.bottom());
    const std::array<int, 4> sxs = Cuts(source.left(), source.width(), frame.Margins.left(), frame.Margins.right());
    const std::array<int, 4> sys = Cuts(source.top(), source.height(), frame.Margins.top(), frame.Margins.bottom());
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t column = 0; column < 3; ++column) {
            if (row == 1 && column == 1) continue;
            const QRect target(QPoint(xs[column], ys[row]), QPoint(xs[column + 1] - 1, ys[row + 1] - 1));
            const QRectF from(sxs[column], sys[row], sxs[column + 1] - sxs[column], sys[row + 1] - sys[row]);
            if (target.isEmpty() || from.isEmpty()) continue;
            for (const QRect& strip : Strips(target)) {
                painter.save();
                painter.setClipRect(strip, Qt::IntersectClip);
                painter.drawPixmap(QRectF(target), frame.Picture, from);
                painter.restore();
            }
        }
    }
    for (const QRect& strip : Strips(centre)) painter.fillRect(strip, *frame.Centre);
}

void InstallProgramStyle() { QApplication::setStyle(new ProgramStyle); }
