/*
 * Scales a widget tree by one factor and works out, loads and stores that factor. Actual-size
 * geometry, font size and caption fit are kept as dynamic properties on each widget, so every zoom
 * starts from them and rounding does not build up. ZoomWidgets scales the root's font, then
 * ZoomChildren and ZoomWidget recurse downwards, parents before children. The remaining functions
 * work in whole percents.
 */
#include "ui/zoom.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSettings>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "ui/fit_text.h"
#include "ui/settings_file.h"

namespace {

// What a widget was at actual size, kept on the widget the first time it is
// zoomed.
constexpr const char* BaseGeometry = "quilloBaseGeometry";
constexpr const char* BasePointSize = "quilloBasePointSize";  // 0: the parent's font
constexpr const char* BaseFits = "quilloBaseFits";

// Captions smaller than this are not readable at any zoom.
constexpr double SmallestCaptionPoints = 3.0;
constexpr double CaptionStep = 0.25;

int ZoomEdge(int edge, double zoom) { return static_cast<int>(std::lround(edge * zoom)); }

bool HasCaption(const QWidget& widget) {
    return qobject_cast<const QAbstractButton*>(&widget) != nullptr || qobject_cast<const QLabel*>(&widget) != nullptr;
}

void Remember(QWidget& widget) {
    // The first call wins, so this must run before the widget's geometry or font is scaled.
    if (widget.property(BaseGeometry).isValid()) return;
    widget.setProperty(BaseGeometry, widget.geometry());
    widget.setProperty(BasePointSize, widget.testAttribute(Qt::WA_SetFont) ? widget.font().pointSizeF() : 0.0);
    // A caption that already overflowed at actual size is not recorded as fitting, so its font is
    // never stepped down.
    if (HasCaption(widget) && !widget.property(FitsItsOwnText).toBool()) {
        widget.setProperty(BaseFits, CaptionFits(widget));
    }
}

void ZoomFont(QWidget& widget, double zoom) {
    const double points = widget.property(BasePointSize).toDouble();
    if (points > 0) {
        QFont font = widget.font();
        font.setPointSizeF(points * zoom);
        widget.setFont(font);
    } else if (widget.testAttribute(Qt::WA_SetFont)) {
        widget.setFont(QFont());  // stepped down at another zoom: the parent's again
    }
}

void ZoomChildren(QWidget& parent, double zoom);

void ZoomWidget(QWidget& widget, double zoom) {
    Remember(widget);
    widget.setProperty(ZoomOfWidget, zoom);
    widget.setGeometry(ZoomRect(widget.property(BaseGeometry).toRect(), zoom));
    if (auto* inside = dynamic_cast<ZoomsItsInside*>(&widget)) {
        inside->SetZoom(zoom);
        return;
    }
    ZoomFont(widget, zoom);
    if (widget.property(BaseFits).toBool() && !CaptionFits(widget)) {
        QFont font = widget.font();
        // At 9 pt and zoom 1.1 this tries 9.65, 9.4 and so on; if nothing fits, the last size
        // tried stays.
        for (double size = font.pointSizeF() - CaptionStep; size >= SmallestCaptionPoints; size -= CaptionStep) {
            font.setPointSizeF(size);
            widget.setFont(font);
            if (CaptionFits(widget)) break;
        }
    }
    ZoomChildren(widget, zoom);
}

void ZoomChildren(QWidget& parent, double zoom) {
    for (QObject* child : parent.children()) {
        // Child windows, such as dialogs, keep their own size.
        if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow()) {
            ZoomWidget(*static_cast<QWidget*>(child), zoom);
        }
    }
}

constexpr const char* ZoomKey = "View/Zoom";

// Zoom as a whole number of percent, so that steps do not drift.
int Percent(double zoom) { return static_cast<int>(std::lround(zoom * 100)); }

}  // namespace

QRect ZoomRect(const QRect& rect, double zoom) {
    const int left = ZoomEdge(rect.left(), zoom);
    const int top = ZoomEdge(rect.top(), zoom);
    // The width comes from the rounded edges: at 1.25, left 2 and width 2 give edges 3 and 5, and
    // a neighbour starting at 4 also lands on 5.
    return QRect(left, top, ZoomEdge(rect.left() + rect.width(), zoom) - left,
                 ZoomEdge(rect.top() + rect.height(), zoom) - top);
}

void ZoomWidgets(QWidget& root, double zoom) {
    // The root's geometry only marks it as seen; the root itself is not resized here.
    if (!root.property(BaseGeometry).isValid()) {
        Remember(root);
        // The root's font scales even when it is its parent's.
        root.setProperty(BasePointSize, root.font().pointSizeF());
    }
    ZoomFont(root, zoom);
    ZoomChildren(root, zoom);
}

double ZoomedIn(double zoom) {
    // 87 % gives step 9 (90 %), and 90 % gives step 10.
    const int step = Percent(zoom) / 10 + 1;
    return std::min(LargestZoom, step / 10.0);
}

double ZoomedOut(double zoom) {
    const int percent = Percent(zoom);
    // Rounds up before stepping back: 87 % and 90 % both give step 8 (80 %).
    const int step = (percent + 9) / 10 - 1;
    return std::max(SmallestZoom, step / 10.0);
}

double ZoomToFit(QSize content, QSize chrome, QSize available, double wanted) {
    double zoom = std::clamp(wanted, SmallestZoom, LargestZoom);
    if (content.width() > 0) {
        // Width 1000 with 895 available and 20 of chrome gives 0.875, floored to 0.87 below.
        // SmallestZoom wins even if the content then does not fit.
        zoom = std::min(zoom, static_cast<double>(available.width() - chrome.width()) / content.width());
    }
    if (content.height() > 0) {
        zoom = std::min(zoom, static_cast<double>(available.height() - chrome.height()) / content.height());
    }
    // Whole percents, rounded down: the window must fit, not nearly.
    return std::max(SmallestZoom, std::floor(zoom * 100) / 100);
}

double SavedZoom() {
    const QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    bool ok = false;
    const double zoom = settings.value(ZoomKey).toDouble(&ok);
    // NaN would pass both range comparisons, hence the isfinite check.
    if (!ok || !std::isfinite(zoom) || zoom < SmallestZoom || zoom > LargestZoom) return 1.0;
    return Percent(zoom) / 100.0;
}

bool SaveZoom(double zoom) {
    QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    settings.setValue(ZoomKey, Percent(zoom) / 100.0);
    // Writes now, so that status() reports the outcome of this write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}
