#include "ui/program_resources.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <cmath>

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

class ProgramStyle : public QProxyStyle {
public:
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

}  // namespace

void InstallProgramStyle() { QApplication::setStyle(new ProgramStyle); }
