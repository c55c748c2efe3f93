#pragma once

#include <span>

class QWidget;

// The layouts were drawn for a narrow 8-point dialog font; where the desktop's
// font makes a radio or label caption longer than its template width, the
// font steps down (not below 6 points) so the caption fits the place the
// template gives it instead of being cut off. The controls of one group share
// one font: the largest that lets every caption of the group fit.
void FitCaptionsToWidth(std::span<QWidget* const> controls);
