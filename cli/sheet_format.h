#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "layouts/layout_size.h"

class RemapEditor;

// The formats a picture of the key map is written in, chosen by the ending of
// the file name the user gives.
enum class SheetFormat { Png, Svg, Pdf };

// The format of path's ending (.png, .svg, .pdf, in any case), or nothing.
std::optional<SheetFormat> SheetFormatOfPath(std::string_view path);

// What to tell a user whose file name has no known ending.
std::string UnknownSheetFormatReason();

// What `quillo export` asks of the picture renderer, which lives with the
// window (Qt Widgets); the map is already loaded and the name's ending checked.
struct SheetExportRequest {
    std::string OutputPath;
    LayoutSize Size;
    const RemapEditor& Editor;
    std::string MapLabel;  // SheetMapLabel's
};

// How a picture's title names the map drawn: the key-map file's name while
// the page holds what the file holds (file_name, when given), "factory map"
// for a page without edits, else "unsaved".
std::string SheetMapLabel(const RemapEditor& editor, const std::optional<std::string>& file_name);

// Draws and writes the picture; tells any failure on err and answers the exit code.
using SheetExporter = std::function<int(const SheetExportRequest& request, std::ostream& err)>;
