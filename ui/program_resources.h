#pragma once

#include <QCursor>
#include <QIcon>

// The cursor shown while a key is dragged: an arrow carrying a small key,
// hot spot at the top-left corner.
QCursor DragCursor();

// The program's icon in all its sizes, for the windows and the desktop.
QIcon ProgramIcon();
