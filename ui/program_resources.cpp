#include "ui/program_resources.h"

#include <QGuiApplication>
#include <QPixmap>

QCursor DragCursor() {
    // The 48-pixel drawing is for screens that scale by one and a half or more.
    const bool large = qApp != nullptr && qApp->devicePixelRatio() >= 1.5;
    QPixmap picture(large ? QStringLiteral(":/cursor/drag_48.png") : QStringLiteral(":/cursor/drag_32.png"));
    if (large) picture.setDevicePixelRatio(1.5);
    return QCursor(picture, 0, 0);
}

QIcon ProgramIcon() {
    // Qt decodes each file as it is added, so the icon is made once, and only
    // of the sizes a window shows; the large ones are for the desktop's icon theme.
    static const QIcon icon = [] {
        QIcon sizes;
        for (int size : {16, 24, 32, 48, 64}) {
            sizes.addFile(QStringLiteral(":/icons/%1x%1/quillo.png").arg(size), QSize(size, size));
        }
        return sizes;
    }();
    return icon;
}
