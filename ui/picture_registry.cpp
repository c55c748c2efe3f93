/*
 * Maps a resource number and scale to a path in the Qt resource system and unpacks the data found
 * there. A number or scale out of range gives an empty path, which ends as a null image.
 */
#include "ui/picture_registry.h"

#include <QResource>

#include "ui/packed_picture.h"

QImage ReadPictureResource(const QString& path) {
    const QResource resource(path);
    if (!resource.isValid()) return {};
    return UnpackPicture(resource.uncompressedData());
}

QString PictureResourcePath(int resource_id, int scale) {
    if (resource_id < FirstPictureResource || resource_id > LastPictureResource) return {};
    if (scale < 1 || scale > LargestPictureScale) return {};
    if (scale == 1) return QStringLiteral(":/pictures/%1.px").arg(resource_id);
    // Number 150 at scale 2 gives :/pictures/2x/150.px.
    return QStringLiteral(":/pictures/%1x/%2.px").arg(scale).arg(resource_id);
}

QImage LoadPictureResource(int resource_id, int scale) {
    const QString path = PictureResourcePath(resource_id, scale);
    if (path.isEmpty()) return {};
    return ReadPictureResource(path);  // null when the number has no picture
}
