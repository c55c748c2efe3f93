#include "ui/key_images.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

// A device pixel ratio a rounding error from a whole number is that number.
constexpr qreal RatioSlack = 1e-6;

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
    QImage canvas(look.Place.size() * look.Ratio, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) return canvas;
    // The captions are laid out for the view's ratio and resolution, as on the view.
    canvas.setDevicePixelRatio(look.Ratio);
    const int dots_per_metre = qRound(look.Dpi / 0.0254);
    canvas.setDotsPerMeterX(dots_per_metre);
    canvas.setDotsPerMeterY(dots_per_metre);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setBackgroundMode(Qt::TransparentMode);
        // Drawn at its place on the view, so that whatever follows the view's
        // pixel grid (the focus rectangle's dots) falls as it does there.
        painter.translate(-look.Place.topLeft());
        DrawKeyFace(painter, canvas, look.Place, look.Face, look.Font, look.Colours);
    }
    return canvas.copy();
}
