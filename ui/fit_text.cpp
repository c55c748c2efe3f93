#include "ui/fit_text.h"

#include <QFontMetricsF>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

void FitCaptionToWidth(QWidget* control) {
    constexpr double SmallestPointSize = 6.0;
    constexpr double Step = 0.5;
    const int needed = control->sizeHint().width();
    if (needed <= control->width()) return;

    // Text width scales with the point size, the indicator and margins do not:
    // one measurement gives the size to try, so only one more font is loaded.
    QFont font = control->font();
    const QString text = control->property("text").toString();
    const double text_width = QFontMetricsF(font).horizontalAdvance(text);
    const double fixed_part = needed - text_width;
    double size = font.pointSizeF();
    if (text_width > 0) size *= (control->width() - fixed_part) / text_width;
    size = std::max(SmallestPointSize, std::floor(size / Step) * Step);
    font.setPointSizeF(size);
    control->setFont(font);
    if (control->sizeHint().width() > control->width() && size - Step >= SmallestPointSize) {
        font.setPointSizeF(size - Step);
        control->setFont(font);
    }
}
