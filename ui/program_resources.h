#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>

// The cursor shown while a key is dragged: an arrow carrying a small key,
// hot spot at the top-left corner; drawn for the screens' ratio of device
// pixels to window pixels, or for the ratio given.
QCursor DragCursor();
QCursor DragCursor(qreal ratio);

// The program's icon in the sizes the windows show at the screens' ratio.
QIcon ProgramIcon();

// Sets the application style: the desktop's own style, except that the menu
// bar's overflow arrow is drawn here (Qt's style reads it from a PNG file by
// name, through the image-format plugins), and a zoomed page's indicators
// grow with its zoom. Call it once the QApplication exists and before any
// window is made.
void InstallProgramStyle();
