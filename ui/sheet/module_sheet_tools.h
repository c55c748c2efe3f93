#pragma once

#include "ui/sheet/sheet_tools.h"

// The sheet module's tools: SheetRenderer for files, QPrinter for paper.
class ModuleSheetTools : public SheetTools {
public:
    QByteArray Render(const SheetContent& content, SheetFormat format) override;
    void Print(const SheetContent& content, QWidget* owner, PrintSetup* setup,
               std::function<void(PrintResult)> done) override;
    void Paint(const SheetContent& content, QPainter& painter, const QRectF& area) override;
};
