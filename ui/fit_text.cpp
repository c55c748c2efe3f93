#include "ui/fit_text.h"

#include <QFontMetricsF>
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
    if (text_width <= 0) return size;
    const double fixed_part = needed - text_width;
    return std::floor(size * (control->width() - fixed_part) / text_width / Step) * Step;
}

bool AllFit(std::span<QWidget* const> controls) {
    return std::all_of(controls.begin(), controls.end(),
                       [](const QWidget* control) { return control->sizeHint().width() <= control->width(); });
}

}  // namespace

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
        if (AllFit(controls) || size - Step < SmallestPointSize) return;
        size -= Step;
    }
}
