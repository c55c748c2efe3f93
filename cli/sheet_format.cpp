#include "cli/sheet_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "model/remap_editor.h"

std::optional<SheetFormat> SheetFormatOfPath(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view leaf = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = leaf.rfind('.');
    // ".png" alone is a hidden file's name, not a name with an ending.
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    std::string ending(leaf.substr(dot + 1));
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::array<std::pair<std::string_view, SheetFormat>, 3> Endings{{
        {"png", SheetFormat::Png},
        {"svg", SheetFormat::Svg},
        {"pdf", SheetFormat::Pdf},
    }};
    for (const auto& [name, format] : Endings) {
        if (ending == name) return format;
    }
    return std::nullopt;
}

std::string UnknownSheetFormatReason() {
    return "the picture format is taken from the file name's ending; give a name ending in .png, .svg or .pdf";
}

std::string SheetMapLabel(const RemapEditor& editor, const std::optional<std::string>& file_name) {
    if (file_name) return *file_name;
    return editor.Edits() == RemapEditor(editor.KeyDefs()).Edits() ? "factory map" : "unsaved";
}
