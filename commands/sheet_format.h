#pragma once

#include <optional>
#include <string>
#include <string_view>

// The formats a picture of the key map is written in, chosen by the ending of
// the file name the user gives.
enum class SheetFormat { Png, Svg, Pdf };

// The format of path's ending (.png, .svg, .pdf, in any case), or nothing.
std::optional<SheetFormat> SheetFormatOfPath(std::string_view path);

// What to tell a user whose file name has no known ending.
std::string UnknownSheetFormatReason();
