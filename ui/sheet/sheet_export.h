#pragma once

#include <iosfwd>
#include <optional>
#include <string>

struct SheetContent;
struct SheetExportRequest;

// Writes the sheet to path in the format its ending names (.png, .svg,
// .pdf), whole or not at all, like a key map. Answers why not, as
// "PATH: reason", when it was not written.
std::optional<std::string> ExportSheet(const std::string& path, const SheetContent& content);

// `quillo export`: draws on the offscreen platform, whatever display there
// is, the same sheet the window exports.
int ExportSheetCommand(const SheetExportRequest& request, std::ostream& err);
