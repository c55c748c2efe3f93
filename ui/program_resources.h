#pragma once

#include <QCursor>
#include <QIcon>

// The cursor shown while a key is dragged: an arrow carrying a small key,
// hot spot at the top-left corner.
QCursor DragCursor();

// The program's icon in all its sizes, for the windows and the desktop.
QIcon ProgramIcon();

// Sets the application style: the desktop's own style, except that the menu
// bar's overflow arrow is drawn here and Fusion's group box frames are drawn
// from a picture read as the PNG it is. Qt's style reads both from PNG files
// by name alone, through the image-format plugins, and loading those plugins
// (with libjpeg and Qt's SVG library) was a good part of the time to the
// window's first frame. Call it once the QApplication exists and before any
// window is made.
void InstallProgramStyle();
