#pragma once

class QWidget;

// Screen readers see only what a sighted user sees: the widget's children
// are the shown ones, without the frames marked NotForScreenReaders
// (ui/page_builder.h). A hidden page, control or frame is left out of the
// tree instead of being there with an "invisible" state.
void ShowOnlyShownChildrenToScreenReaders(QWidget& widget);
