#pragma once

#include <functional>

class QWidget;

// Runs action once, in the event loop's turn after widget was first drawn:
// work the window does at start (a look at the keyboard, reading the record
// of writes) then never delays its first picture.
void AfterFirstPaint(QWidget* widget, std::function<void()> action);
