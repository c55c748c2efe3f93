#include "ui/sheet/module_sheet_tools.h"

#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "ui/sheet/print_setup.h"
#include "ui/sheet/sheet_content.h"
#include "ui/sheet/sheet_renderer.h"

namespace {

// Qt's print dialog.
class DialogPrintSetup : public PrintSetup {
public:
    bool Ask(QPrinter& printer, QWidget* owner) override {
        QPrintDialog dialog(&printer, owner);
        dialog.setWindowTitle(QStringLiteral("Print Key Map"));
        // The sheet is one page; there is no range to choose.
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        return dialog.exec() == QDialog::Accepted;
    }
};

}  // namespace

QByteArray ModuleSheetTools::Render(const SheetContent& content, SheetFormat format) {
    return SheetRenderer(content).Render(format);
}

PrintResult ModuleSheetTools::Print(const SheetContent& content, QWidget* owner, PrintSetup* setup) {
    QPrinter printer(QPrinter::HighResolution);
    // Letter where it is the usual paper, A4 elsewhere; the dialog may change either.
    const bool letter = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    printer.setPageSize(QPageSize(letter ? QPageSize::Letter : QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    printer.setDocName(QStringLiteral("Quillo key map"));
    printer.setCreator(QStringLiteral("Quillo"));
    DialogPrintSetup dialog;
    if (!(setup ? *setup : dialog).Ask(printer, owner)) return PrintResult::Cancelled;
    QPainter painter;
    if (!painter.begin(&printer)) return PrintResult::Failed;
    SheetRenderer(content).PaintFitted(painter, QRectF(painter.viewport()));
    return painter.end() ? PrintResult::Printed : PrintResult::Failed;
}

void ModuleSheetTools::Paint(const SheetContent& content, QPainter& painter, const QRectF& area) {
    SheetRenderer(content).PaintFitted(painter, area);
}

extern "C" Q_DECL_EXPORT SheetTools* QuilloSheetTools() {
    static ModuleSheetTools tools;
    return &tools;
}
