/*
 * Turns sheets into file bytes, paints them on a given painter or prints them, with a
 * SheetRenderer made for each drawing. Printing may outlast the call: Print prepares a printer and
 * hands it to a PrintSetup, and the answer's callback later paints the page and reports through
 * done.
 */
#include "ui/sheet/module_sheet_tools.h"

#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>

#include "ui/sheet/print_setup.h"
#include "ui/sheet/sheet_content.h"
#include "ui/sheet/sheet_renderer.h"

namespace {

// Qt's print dialog.
class DialogPrintSetup : public PrintSetup {
public:
    void Ask(QPrinter& printer, QWidget* owner, std::function<void(bool)> answered) override {
        auto* dialog = new QPrintDialog(&printer, owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(QStringLiteral("Print Key Map"));
        // The sheet is one page; there is no range to choose.
        dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
        // finished is emitted for accepting and rejecting alike, so a cancelled dialog is answered
        // too. The lambda must not use this: the DialogPrintSetup is gone once Print returns.
        QObject::connect(dialog, &QDialog::finished, dialog,
                         [answered = std::move(answered)](int result) { answered(result == QDialog::Accepted); });
        dialog->open();
    }
};

}  // namespace

QByteArray ModuleSheetTools::Render(const SheetContent& content, SheetFormat format) {
    return SheetRenderer(content).Render(format);
}

void ModuleSheetTools::Print(const SheetContent& content, QWidget* owner, PrintSetup* setup,
                             std::function<void(PrintResult)> done) {
    // Kept by the answer, which the dialog holds: the printer outlives the
    // dialog that points at it.
    auto kept = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QPrinter& printer = *kept;
    // Letter where it is the usual paper, A4 elsewhere; the dialog may change either.
    const bool letter = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    printer.setPageSize(QPageSize(letter ? QPageSize::Letter : QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    printer.setDocName(QStringLiteral("Quillo key map"));
    printer.setCreator(QStringLiteral("Quillo"));
    // The callback below copies content, as the caller's may be gone when the answer comes. The
    // printer is shared because std::function needs a copyable callable and QPrinter cannot be
    // copied.
    DialogPrintSetup dialog;
    (setup ? *setup : dialog).Ask(printer, owner, [kept, content, done = std::move(done)](bool chosen) {
        if (!chosen) {
            done(PrintResult::Cancelled);
            return;
        }
        QPainter painter;
        if (!painter.begin(kept.get())) {
            done(PrintResult::Failed);
            return;
        }
        // Read after begin, the viewport is the page as the user chose it, in printer pixels; the
        // sheet is scaled to fit.
        SheetRenderer(content).PaintFitted(painter, QRectF(painter.viewport()));
        // Ending the painter finishes the job and can still fail, so its result decides what done
        // is told.
        done(painter.end() ? PrintResult::Printed : PrintResult::Failed);
    });
}

void ModuleSheetTools::Paint(const SheetContent& content, QPainter& painter, const QRectF& area) {
    SheetRenderer(content).PaintFitted(painter, area);
}

// C linkage keeps the name unmangled, so it can be looked up in the loaded library. The object
// belongs to the module; callers must not delete it.
extern "C" Q_DECL_EXPORT SheetTools* QuilloSheetTools() {
    static ModuleSheetTools tools;
    return &tools;
}
