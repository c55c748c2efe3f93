#pragma once

#include <QCursor>
#include <QIcon>

// The cursor shown while a key is dragged: an arrow carrying a small key,
// hot spot at the top-left corner.
QCursor DragCursor();

// The program's icon in all its sizes, for the windows and the desktop.
QIcon ProgramIcon();

// Sets the application style: the desktop's own style, except that the menu
// bar's overflow arrow is drawn here. Qt's style reads that arrow from PNG
// files through the image-format plugins, and loading those plugins (with
// libjpeg) was a good part of the program's start-up time, for an arrow that
// shows only when the menu bar is narrower than its menus. Call it once the
// QApplication exists and before any window is made.
void InstallProgramStyle();
