/*
 * Shrinks fonts until captions fit their room, for a group of widgets or for bare text with a
 * given width. For widgets, one measurement gives an estimate, the smallest estimate becomes the
 * size of the whole group, and half-point steps lower it until the captions are measured to fit.
 * At the smallest size the widget path stops even if a caption is still too wide, while
 * FontFittingWidth returns nothing.
 */
#include "ui/fit_text.h"

#include <QFontMetricsF>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr double SmallestPointSize = 6.0;
constexpr double Step = 0.5;

// The point size at which the control's caption would fit, from one
// measurement: text width scales with the point size, the indicator and
// margins do not.
double FittingPointSize(const QWidget* control) {
    const double size = control->font().pointSizeF();
    const int needed = control->sizeHint().width();
    if (needed <= control->width()) return size;
    const QString text = control->property("text").toString();
    const double text_width = QFontMetricsF(control->font()).horizontalAdvance(text);
    // A widget without a text property gives an empty string; returning here avoids dividing by
    // zero.
    if (text_width <= 0) return size;
    const double fixed_part = needed - text_width;
    // At 9 points, with 80 of the 100 pixels needed being text and 90 available: 9 * 70 / 80 =
    // 7.875, rounded down to 7.5.
    return std::floor(size * (control->width() - fixed_part) / text_width / Step) * Step;
}

bool AllFit(std::span<QWidget* const> controls) {
    return std::all_of(controls.begin(), controls.end(), [](const QWidget* control) { return CaptionFits(*control); });
}

// The part of a push button the style draws its caption in.
int ButtonCaptionWidth(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (button->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    if (button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
}

}  // namespace

bool CaptionFits(const QWidget& control) {
    if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
        // A push button's size hint includes the style's padding, so the caption is measured
        // against the contents rectangle instead.
        return QFontMetricsF(button->font()).horizontalAdvance(button->text()) <= ButtonCaptionWidth(button);
    }
    return control.sizeHint().width() <= control.width();
}

void FitCaptionsToWidth(std::span<QWidget* const> controls) {
    if (controls.empty() || AllFit(controls)) return;
    double size = controls.front()->font().pointSizeF();
    for (const QWidget* control : controls) size = std::min(size, FittingPointSize(control));
    size = std::max(SmallestPointSize, size);
    // Hinting may round a width up: step down further until every caption fits.
    for (;;) {
        for (QWidget* control : controls) {
            QFont font = control->font();
            font.setPointSizeF(size);
            control->setFont(font);
        }
        // From 6.5 one more pass at 6.0 follows; after 6.0 the loop ends.
        if (AllFit(controls) || size - Step < SmallestPointSize) return;
        size -= Step;
    }
}

QFont FontFittingAll(const QFont& font, std::span<const std::pair<QString, int>> captions_and_rooms) {
    double size = font.pointSizeF();
    for (const auto& [caption, room] : captions_and_rooms) {
        const std::optional<QFont> fitting = FontFittingWidth(font, caption, room);
        // Each caption is measured from the original font; one that fits at no size counts as the
        // smallest.
        size = std::min(size, fitting ? fitting->pointSizeF() : SmallestPointSize);
    }
    QFont fitted = font;
    if (size != font.pointSizeF()) fitted.setPointSizeF(size);
    return fitted;
}

std::optional<QFont> FontFittingWidth(const QFont& font, const QString& text, int width, double smallest) {
    if (QFontMetricsF(font).horizontalAdvance(text) <= width) return font;
    QFont smaller = font;
    for (double size = std::floor(font.pointSizeF() / Step) * Step; size >= smallest; size -= Step) {
        // The start is rounded down to a half point: 9.3 begins at 9.0, but 9.0 itself was already
        // measured above and is skipped.
        if (size >= font.pointSizeF()) continue;
        smaller.setPointSizeF(size);
        if (QFontMetricsF(smaller).horizontalAdvance(text) <= width) return smaller;
    }
    return std::nullopt;
}
