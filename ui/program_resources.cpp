#include "ui/program_resources.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProxyStyle>
#include <QWidget>

#include "ui/picture_registry.h"

QCursor DragCursor() {
    // The 48-pixel drawing is for screens that scale by one and a half or more.
    const bool large = qApp != nullptr && qApp->devicePixelRatio() >= 1.5;
    QPixmap picture = QPixmap::fromImage(
        ReadPictureResource(large ? QStringLiteral(":/cursor/drag_48.px") : QStringLiteral(":/cursor/drag_32.px")));
    if (large) picture.setDevicePixelRatio(1.5);
    return QCursor(picture, 0, 0);
}

QIcon ProgramIcon() {
    // The icon is made once, and only of the sizes a window shows; the large
    // ones are for the desktop's icon theme.
    static const QIcon icon = [] {
        QIcon sizes;
        for (int size : {16, 24, 32, 48, 64}) {
            sizes.addPixmap(QPixmap::fromImage(ReadPictureResource(QStringLiteral(":/icons/%1x%1/quillo.px").arg(size))));
        }
        return sizes;
    }();
    return icon;
}

namespace {

class ProgramStyle : public QProxyStyle {
public:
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
