#pragma once

#include <string>

class SheetTools;

// Finds and loads the sheet module (quillo_sheet.so, installed beside the
// program's libraries) when a picture is first asked for, so that the window
// starts without Qt's SVG and print libraries. The module stays loaded.
class SheetModule {
public:
    // The module's tools, or nullptr with error set to what went wrong.
    static SheetTools* Tools(std::string& error);
};
