#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// The pages can be drawn smaller or larger than the layout tables' actual
// size (zoom 1): every rectangle and every font of a page scales by the one
// factor, so the layout keeps all its proportions. The menu bar and the
// status line keep the desktop's size.
// Below 70 % the radios' captions no longer fit beside their indicators,
// which keep the desktop's size.
inline constexpr double SmallestZoom = 0.6;
inline constexpr double LargestZoom = 2.0;

// An actual-size rectangle at zoom: each edge is scaled and rounded on its
// own, so that rectangles that touch still touch.
QRect ZoomRect(const QRect& rect, double zoom);

// A widget that zooms what it holds itself once ZoomWidgets has placed it:
// the keys or buttons it draws, or (a page) the widgets it builds when first
// shown.
class ZoomsItsInside {
public:
    virtual void SetZoom(double zoom) = 0;

protected:
    ~ZoomsItsInside() = default;
};

// Re-places every widget under root at zoom, and scales root's font. Geometry
// and any font set on a widget scale from what they were when this first saw
// the widget, taken as the actual size. A ZoomsItsInside widget is placed,
// then zoomed through its SetZoom: its font and what is inside it are left to
// it. Where a caption would then overflow its place (hinting does not scale
// text exactly), its font steps down until it fits.
void ZoomWidgets(QWidget& root, double zoom);
// Every zoomed widget carries its zoom here: the program's style scales the
// radios' and check boxes' indicators by it (ui/program_resources.h).
inline constexpr const char* ZoomOfWidget = "quilloZoom";
// A label that fits its own text when it draws it (the hint line): its font
// scales, and is not stepped down.
inline constexpr const char* FitsItsOwnText = "quilloFitsItsOwnText";

// The steps of View > Zoom In and Zoom Out: tenths from 60 % to 200 %. From
// a zoom between two steps (one fitted to the screen), the next step in that
// direction.
double ZoomedIn(double zoom);
double ZoomedOut(double zoom);

// The largest zoom, not above wanted nor below SmallestZoom, at which the
// pages (content, at actual size) plus what does not scale (chrome: menu bar,
// status line, window frame) fit in available.
double ZoomToFit(QSize content, QSize chrome, QSize available, double wanted);

// The zoom chosen with the View menu, kept in the program's settings
// ($XDG_CONFIG_HOME/quillo/quillo.conf); 1 when none was chosen or the
// setting is not a zoom.
double SavedZoom();
// False when the settings could not be written.
bool SaveZoom(double zoom);
