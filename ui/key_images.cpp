#include "ui/key_images.h"

#include <QPainter>
#include <QTransform>

#include <cmath>
#include <memory>
#include <new>
#include <system_error>
#include <unordered_map>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// A device pixel ratio a rounding error from a whole number is that number.
constexpr qreal RatioSlack = 1e-6;

// A copy of the font that shares nothing with it, for another thread: the
// engines a font finds are kept in the font, per thread.
QFont OwnCopy(const QFont& font) {
    QFont copy = font;
    const qreal size = font.pointSizeF();
    if (size > 0) {
        copy.setPointSizeF(size + 1);  // any change parts the two
        copy.setPointSizeF(size);
    } else {
        const int pixels = font.pixelSize();
        copy.setPixelSize(pixels + 1);
        copy.setPixelSize(pixels);
    }
    return copy;
}

constexpr QImage::Format PictureFormat = QImage::Format_ARGB32_Premultiplied;

QSize PictureSize(const KeyLook& look) { return look.Place.size() * look.Ratio; }

// A picture's row and its whole pixels, in bytes (four to a pixel).
qsizetype RowBytes(const QSize& size) { return qsizetype(size.width()) * 4; }
std::size_t PictureBytes(const QSize& size) {
    return size.isEmpty() ? 0 : static_cast<std::size_t>(RowBytes(size) * size.height());
}

// A picture's ratio and resolution: the captions are laid out for the
// view's, as on the view.
void SetViewMetrics(QImage& image, const KeyLook& look) {
    image.setDevicePixelRatio(look.Ratio);
    const int dots_per_metre = qRound(look.Dpi / 0.0254);
    image.setDotsPerMeterX(dots_per_metre);
    image.setDotsPerMeterY(dots_per_metre);
}

// Paints the key onto image, which is PictureSize(look) large.
void PaintKey(QImage& image, const KeyLook& look) {
    SetViewMetrics(image, look);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBackgroundMode(Qt::TransparentMode);
    // Drawn at its place on the view, so that whatever follows the view's
    // pixel grid (the focus rectangle's dots) falls as it does there.
    painter.translate(-look.Place.topLeft());
    DrawKeyFace(painter, image, look.Place, look.Face, look.Font, look.Colours);
}

// The pixels of a job's pictures, one block for all, let go with the last
// picture that shows them.
using PixelBlock = std::shared_ptr<uchar[]>;

void ReleaseBlock(void* holder) { delete static_cast<PixelBlock*>(holder); }

std::size_t LookHash(const KeyLook& look) {
    const QRect& r = look.Place;
    std::size_t hash = qHash(look.Face.Caption);
    for (const int part : {r.x(), r.y(), r.width(), r.height()}) hash = hash * 31 + static_cast<std::size_t>(part);
    return hash * 31 + reinterpret_cast<std::uintptr_t>(look.Face.Picture);
}

}  // namespace

std::optional<int> WholeRatio(qreal ratio) {
    const qreal whole = std::round(ratio);
    if (whole < 1 || std::abs(ratio - whole) > RatioSlack) return std::nullopt;
    return static_cast<int>(whole);
}

std::optional<int> WholeRatio(const QPainter& painter) {
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() != device.m22()) return std::nullopt;
    const std::optional<int> whole = WholeRatio(EffectiveRatio(painter));
    if (!whole || std::abs(device.m11() - *whole) > RatioSlack) return std::nullopt;
    // The painter's origin on a whole device pixel: whole view pixels land on whole device pixels.
    if (std::abs(device.dx() - std::round(device.dx())) > RatioSlack ||
        std::abs(device.dy() - std::round(device.dy())) > RatioSlack) {
        return std::nullopt;
    }
    return whole;
}

QImage DrawKeyImage(const KeyLook& look) {
    // Drawn on a canvas that goes with its painting engine, and kept as a copy:
    // a picture that has been painted on holds its engine (a few kilobytes,
    // some two hundred pictures) for as long as it lives.
    QImage canvas(PictureSize(look), PictureFormat);
    if (canvas.isNull()) return canvas;
    PaintKey(canvas, look);
    return canvas.copy();
}

KeyPictureJob::KeyPictureJob(std::vector<KeyLook> looks, std::vector<std::shared_ptr<const KeyLegend>> keep)
    : m_Looks(std::move(looks)), m_Keep(std::move(keep)) {
    m_ThreadLooks = m_Looks;
    // Fonts parted here, on the application's thread, so that the thread
    // touches nothing the application's fonts share.
    std::unordered_map<std::size_t, QFont> parted;
    for (std::size_t i = 0; i < m_ThreadLooks.size(); ++i) {
        KeyLook& look = m_ThreadLooks[i];
        bool found = false;
        for (std::size_t j = 0; j < i && !found; ++j) {
            if (m_Looks[j].Font == look.Font) {
                look.Font = m_ThreadLooks[j].Font;
                found = true;
            }
        }
        if (!found) look.Font = OwnCopy(look.Font);
        // Finer drawings of a legend are read when first asked for: asked
        // here, so the thread only reads them (a zoomed key's picture is
        // drawn through a painter scaled by the zoom).
        if (look.Face.Picture != nullptr) {
            for (const qreal ratio : {qreal(look.Ratio), look.Ratio * look.Face.Zoom}) {
                look.Face.Picture->PixmapFor(ratio);
                if (look.Face.Disabled) look.Face.Picture->SilhouetteFor(ratio);
            }
        }
    }
    m_Images.resize(m_Looks.size());
    try {
        m_Thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        m_Images.clear();  // no second thread: the view draws its keys itself
    }
}

KeyPictureJob::~KeyPictureJob() {
    if (m_Thread.joinable()) m_Thread.join();
}

const std::vector<QImage>& KeyPictureJob::Images() {
    if (m_Thread.joinable()) {
        m_Thread.join();
#ifdef __GLIBC__
        // The thread's font engines and caption layouts, freed as it ended,
        // go back to the system before the first frame takes its memory.
        malloc_trim(0);
#endif
    }
    return m_Images;
}

void KeyPictureJob::Run() {
    const CaptionCacheScope captions;
    // Each look that recurs is drawn once: the first of its kind.
    std::vector<std::size_t> first_of(m_ThreadLooks.size());
    std::unordered_multimap<std::size_t, std::size_t> drawn;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < m_ThreadLooks.size(); ++i) {
        const KeyLook& look = m_ThreadLooks[i];
        const std::size_t hash = LookHash(look);
        const auto [first, last] = drawn.equal_range(hash);
        first_of[i] = i;
        for (auto it = first; it != last && first_of[i] == i; ++it) {
            if (m_ThreadLooks[it->second] == look) first_of[i] = it->second;
        }
        if (first_of[i] != i) continue;
        drawn.emplace(hash, i);
        bytes += PictureBytes(PictureSize(look));
    }
    // The pictures' pixels in one block, made before any drawing: what the
    // drawing leaves behind then lies apart from the pictures, and goes back
    // to the system once the thread has ended (Images()). Each painted
    // picture is let go with its painting engine; the one kept shows the
    // same pixels.
    PixelBlock block;
    try {
        block.reset(new uchar[bytes]);
    } catch (const std::bad_alloc&) {
        m_Images.clear();  // no pictures: the view draws its keys itself
        return;
    }
    std::size_t offset = 0;
    for (std::size_t i = 0; i < m_ThreadLooks.size(); ++i) {
        if (first_of[i] != i) {
            m_Images[i] = m_Images[first_of[i]];
            continue;
        }
        const KeyLook& look = m_ThreadLooks[i];
        const QSize size = PictureSize(look);
        if (size.isEmpty()) continue;
        uchar* pixels = block.get() + offset;
        offset += PictureBytes(size);
        {
            QImage canvas(pixels, size.width(), size.height(), RowBytes(size), PictureFormat);
            PaintKey(canvas, look);
        }
        QImage& kept = m_Images[i];
        kept = QImage(pixels, size.width(), size.height(), RowBytes(size), PictureFormat, ReleaseBlock,
                      new PixelBlock(block));
        SetViewMetrics(kept, look);
    }
}
