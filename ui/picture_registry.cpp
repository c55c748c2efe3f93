#include "ui/picture_registry.h"

QString PictureResourcePath(int resource_id) {
    if (resource_id < FirstPictureResource || resource_id > LastPictureResource) return {};
    return QStringLiteral(":/pictures/%1.png").arg(resource_id);
}

QImage LoadPictureResource(int resource_id) {
    const QString path = PictureResourcePath(resource_id);
    if (path.isEmpty()) return {};
    return QImage(path);  // null when the file does not exist
}
