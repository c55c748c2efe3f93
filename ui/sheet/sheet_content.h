#pragma once

#include <QDate>
#include <QImage>
#include <QRectF>
#include <QString>

#include <array>
#include <vector>

#include "layouts/layout_size.h"

class RemapEditor;

// One key on the picture of a map.
struct SheetKey {
    QRectF Rect;           // on the sheet, in window pixels
    QString Label;         // the key's own caption: where it sits
    QString Sends;         // standard layer: the new caption; Fn layer: the function's name; empty for none
    QImage Picture;        // Fn layer: the function's picture, null for none
    bool Changed = false;  // an edit of this map, drawn in red
};

// One keyboard of the picture: the standard layer or the Fn layer.
struct SheetLayer {
    QString Heading;
    QRectF HeadingArea;
    std::vector<SheetKey> Keys;  // the keys this size shows, in index order
};

// Everything the picture shows, laid out in window pixels (scale 1): a title
// line, the standard layer above, the Fn layer below. Made here, on the
// window's side, so that drawing needs neither the layout tables nor the
// picture resources.
struct SheetContent {
    QSizeF Size;
    QString Title;
    QRectF TitleArea;
    std::array<SheetLayer, 2> Layers;  // standard, Fn
};

// Room around and between the parts of the sheet, in window pixels.
inline constexpr double SheetMargin = 16;
inline constexpr double SheetTitleHeight = 28;
inline constexpr double SheetHeadingHeight = 22;
inline constexpr double SheetLayerGap = 18;

// PNG files are drawn at this many pixels per window pixel.
inline constexpr int SheetPngScale = 2;

// The sheet of a page of the given size whose edits editor holds; map_label
// is SheetMapLabel's (cli/sheet_format.h).
SheetContent MakeSheetContent(LayoutSize size, const RemapEditor& editor, const QString& map_label, const QDate& date);
// The sheet with one layer only, for a small picture of that layer: the
// other layer is left empty and the Fn layer moves up to where the standard
// layer was.
SheetContent SheetOfLayer(SheetContent sheet, bool fn_layer);
