#pragma once

#include <QImage>
#include <QString>

// The key pictures, addressed by resource number as the layout tables name
// them. Numbers 139 to 182 may carry a picture; the files live in the Qt
// resource system as :/pictures/<number>.px (see packed_picture.h), packed at
// build time from resources/pictures/<number>.png.
inline constexpr int FirstPictureResource = 139;
inline constexpr int LastPictureResource = 182;

// Each picture is also drawn at two and three times its size, for screens
// that put more than one pixel on a pixel of the window (:/pictures/2x/<number>.px,
// from resources/pictures/2x/<number>.png). They sit in folders of their own so
// that the resource data keeps the pictures read at start together.
inline constexpr int LargestPictureScale = 3;

// Where the picture of a number would be, at scale 1 to LargestPictureScale;
// empty outside 139 to 182 or those scales.
QString PictureResourcePath(int resource_id, int scale = 1);

// The picture of a number at that scale, or a null image when there is none.
QImage LoadPictureResource(int resource_id, int scale = 1);

// A packed picture from the resource system (key pictures, cursor, icon);
// null when it is missing or damaged.
QImage ReadPictureResource(const QString& path);
