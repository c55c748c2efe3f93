#pragma once

#include <QByteArray>
#include <QImage>

// The program's pictures travel in the resource system as raw pixels: the
// magic "QPX1", width and height as 32-bit little-endian numbers, then the
// rows top to bottom as 32-bit ARGB values, little-endian.
inline constexpr int PackedPictureHeaderSize = 12;
inline constexpr int LargestPackedPictureSide = 1024;

QByteArray PackPicture(const QImage& image);

// The picture in data; a null image when data is not a well-formed packed
// picture (wrong magic, sizes out of range, length not matching).
QImage UnpackPicture(const QByteArray& data);
