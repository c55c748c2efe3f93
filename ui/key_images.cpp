#include "ui/key_images.h"

#include <QPainter>
#include <QTransform>

#include <cmath>
#include <system_error>
#include <unordered_map>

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
    const QRect& place = look.Place;
    // Drawn on a canvas that goes with its painting engine, and kept as a copy:
    // a picture that has been painted on holds its engine (a few kilobytes,
    // some two hundred pictures) for as long as it lives.
    QImage image(place.size() * look.Ratio, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.setDevicePixelRatio(look.Ratio);
    // The captions are laid out for the view's resolution, as on the view.
    const int dots_per_metre = qRound(look.Dpi / 0.0254);
    image.setDotsPerMeterX(dots_per_metre);
    image.setDotsPerMeterY(dots_per_metre);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBackgroundMode(Qt::TransparentMode);
    // Drawn at its place on the view, so that whatever follows the view's
    // pixel grid (the focus rectangle's dots) falls as it does there.
    painter.translate(-place.topLeft());
    DrawKeyFace(painter, image, place, look.Face, look.Font, look.Colours);
    painter.end();
    return image.copy();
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
    if (m_Thread.joinable()) m_Thread.join();
    return m_Images;
}

void KeyPictureJob::Run() {
    const CaptionCacheScope captions;
    std::unordered_multimap<std::size_t, std::size_t> drawn;
    for (std::size_t i = 0; i < m_ThreadLooks.size(); ++i) {
        const KeyLook& look = m_ThreadLooks[i];
        const std::size_t hash = LookHash(look);
        const auto [first, last] = drawn.equal_range(hash);
        bool shared = false;
        for (auto it = first; it != last && !shared; ++it) {
            if (m_ThreadLooks[it->second] == look) {
                m_Images[i] = m_Images[it->second];
                shared = true;
            }
        }
        if (shared) continue;
        m_Images[i] = DrawKeyImage(look);
        drawn.emplace(hash, i);
    }
}
