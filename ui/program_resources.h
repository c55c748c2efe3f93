#pragma once

#include <QColor>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QMargins>
#include <QPixmap>

#include <optional>

class QPainter;
class QRect;

// The cursor shown while a key is dragged: an arrow carrying a small key,
// hot spot at the top-left corner; drawn for the screens' ratio of device
// pixels to window pixels, or for the ratio given.
QCursor DragCursor();
QCursor DragCursor(qreal ratio);

// The program's icon in the sizes the windows show at the screens' ratio.
QIcon ProgramIcon();

// Sets the application style: the desktop's own style, except that the menu
// bar's overflow arrow is drawn here and Fusion's group box frames are drawn
// from a copy of Fusion's picture packed into raw pixels at build time, the
// middle filled (DrawFramePicture). Qt's style reads both from PNG files
// by name alone, through the image-format plugins, and loading those plugins
// (with libjpeg and Qt's SVG library) was a good part of the time to the
// window's first frame. Call it once the QApplication exists and before any
// window is made.
void InstallProgramStyle();

// A frame drawn from a picture, as qDrawBorderPixmap draws one: corners as
// they are, edges and middle stretched. Centre is the middle's colour when
// the picture's middle is all one colour that a fill draws exactly as the
// stretched picture (black, as Fusion's group box middle is, or opaque).
struct FramePicture {
    FramePicture(const QImage& picture, const QMargins& margins);
    QPixmap Picture;
    QMargins Margins;
    std::optional<QColor> Centre;
};

// Draws the frame over rect, pixel for pixel as qDrawBorderPixmap would.
void DrawFramePicture(QPainter& painter, const QRect& rect, const FramePicture& frame);
