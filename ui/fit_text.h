#pragma once

#include <QFont>
#include <QString>

#include <optional>
#include <span>
#include <utility>

class QWidget;

// The layouts were drawn for a narrow 8-point dialog font; where the desktop's
// font makes a radio or label caption longer than its template width, the
// font steps down (not below 6 points) so the caption fits the place the
// template gives it instead of being cut off. The controls of one group share
// one font: the largest that lets every caption of the group fit.
void FitCaptionsToWidth(std::span<QWidget* const> controls);

// Captions drawn as push buttons in the style's own look (the inert keys): as
// above, each with the room the style leaves it inside the button's frame,
// which a button's size hint does not tell (styles widen dialog buttons to a
// minimum). The font of that size.
QFont FontFittingAll(const QFont& font, std::span<const std::pair<QString, int>> captions_and_rooms);

// Whether a caption is whole in its control's width: the text beside a radio's
// or check box's indicator, a label's text, or a push button's caption inside
// the room the style leaves it.
bool CaptionFits(const QWidget& control);

// The font at the largest size, from its own down to smallest (6 points
// unless said) in half-point steps, at which text fits on one line in width
// pixels; nothing when even the smallest does not.
std::optional<QFont> FontFittingWidth(const QFont& font, const QString& text, int width, double smallest = 6.0);
