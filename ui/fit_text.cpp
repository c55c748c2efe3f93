#include "ui/fit_text.h"

#include <QWidget>

void FitCaptionToWidth(QWidget* control) {
    constexpr double SmallestPointSize = 6.0;
    constexpr double Step = 0.5;
    QFont font = control->font();
    while (control->sizeHint().width() > control->width() && font.pointSizeF() - Step >= SmallestPointSize) {
        font.setPointSizeF(font.pointSizeF() - Step);
        control->setFont(font);
    }
}
