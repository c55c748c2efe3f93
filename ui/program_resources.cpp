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
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/%1x%1/quillo.png").arg(size), QSize(size, size));
    }
    return icon;
}
