#pragma once

#include <QByteArray>

#include <functional>

#include "cli/sheet_format.h"

class PrintSetup;
class QPainter;
class QRectF;
class QWidget;
struct SheetContent;

enum class PrintResult { Printed, Cancelled, Failed };

// Drawing and printing a sheet: the part of the program that needs Qt's SVG
// and print support. It lives in a module of its own (sheet_module.h loads
// it), so that starting the window does not load those libraries.
class SheetTools {
public:
    virtual ~SheetTools() = default;
    // The sheet as the bytes of a file in format; empty when drawing failed.
    virtual QByteArray Render(const SheetContent& content, SheetFormat format) = 0;
    // Asks setup (Qt's print dialog when null) and prints the sheet on one
    // landscape page; done gets the result once the dialog was answered
    // (never when it went with its owner).
    virtual void Print(const SheetContent& content, QWidget* owner, PrintSetup* setup,
                       std::function<void(PrintResult)> done) = 0;
    // Draws the sheet as large as fits in area, centred, keeping its shape.
    virtual void Paint(const SheetContent& content, QPainter& painter, const QRectF& area) = 0;
};

// The module's one entry point, looked up by this name.
inline constexpr const char* SheetToolsEntry = "QuilloSheetTools";
using SheetToolsEntryFunction = SheetTools* (*)();
