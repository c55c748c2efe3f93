#pragma once

class QWidget;

// The layouts were drawn for a narrow 8-point dialog font; where the desktop's
// font makes a radio or label caption longer than its template width, the
// control's font steps down (not below 6 points) so the caption fits the
// place the template gives it instead of being cut off.
void FitCaptionToWidth(QWidget* control);
