#pragma once

#include <QImage>
#include <QString>

// The key pictures, addressed by resource number as the layout tables name
// them. Numbers 139 to 182 may carry a picture; the files live in the Qt
// resource system as :/pictures/<number>.px (see packed_picture.h), packed at
// build time from resources/pictures/<number>.png.
inline constexpr int FirstPictureResource = 139;
inline constexpr int LastPictureResource = 182;

// Where the picture of a number would be; empty outside 139 to 182.
QString PictureResourcePath(int resource_id);

// The picture of a number, or a null image when that number has none.
QImage LoadPictureResource(int resource_id);

// A packed picture from the resource system (key pictures, cursor, icon);
// null when it is missing or damaged.
QImage ReadPictureResource(const QString& path);
