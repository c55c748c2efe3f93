/*
 * Turns an image into a byte array that carries its own size, and back. Packing first brings the
 * input to 32-bit ARGB; unpacking checks the header against the data's length before it reads a
 * pixel. Both go row by row through the scan lines and convert each value's byte order, so the
 * bytes do not depend on the machine.
 */
#include "ui/packed_picture.h"

#include <QtEndian>

#include <cstdint>
#include <cstring>

namespace {

constexpr char Magic[4] = {'Q', 'P', 'X', '1'};

// Whether the picture's pixels are all opaque, as the 24-bit pictures are.
bool Opaque(const QImage& image) {
    // Reads each row as QRgb, so the image must be in a 32-bit format; the first pixel with alpha
    // below 255 settles the answer.
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 255) return false;
        }
    }
    return true;
}

}  // namespace

QByteArray PackPicture(const QImage& image) {
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    // A 2 by 3 picture takes 12 + 2 * 3 * 4 = 36 bytes. A null image gives the header alone with
    // zero sides, which UnpackPicture turns back into a null image.
    QByteArray data(PackedPictureHeaderSize + pixels.width() * pixels.height() * 4, '\0');
    char* out = data.data();
    std::memcpy(out, Magic, sizeof Magic);
    qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(pixels.width()), out + 4);
    qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(pixels.height()), out + 8);
    out += PackedPictureHeaderSize;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x, out += 4) qToLittleEndian<std::uint32_t>(row[x], out);
    }
    return data;
}

QImage UnpackPicture(const QByteArray& data) {
    if (data.size() < PackedPictureHeaderSize || std::memcmp(data.constData(), Magic, sizeof Magic) != 0) return {};
    const std::uint32_t width = qFromLittleEndian<std::uint32_t>(data.constData() + 4);
    const std::uint32_t height = qFromLittleEndian<std::uint32_t>(data.constData() + 8);
    if (width == 0 || height == 0 || width > LargestPackedPictureSide || height > LargestPackedPictureSide) return {};
    // The exact match keeps the copy loop inside the data: for 2 by 3 pixels, 35 or 37 bytes are
    // refused. The product is taken in 64 bits.
    if (static_cast<std::uint64_t>(data.size()) != PackedPictureHeaderSize + std::uint64_t{width} * height * 4) {
        return {};
    }
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    if (image.isNull()) return {};
    const char* in = data.constData() + PackedPictureHeaderSize;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, in += 4) row[x] = qFromLittleEndian<std::uint32_t>(in);
    }
    // Opaque pictures come back without an alpha channel, as they were drawn.
    return Opaque(image) ? image.convertToFormat(QImage::Format_RGB32) : image;
}
