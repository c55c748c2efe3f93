#include "ui/sheet/dialog_print_setup.h"

#include <QPrintDialog>

bool DialogPrintSetup::Ask(QPrinter& printer, QWidget* owner) {
    QPrintDialog dialog(&printer, owner);
    dialog.setWindowTitle(QStringLiteral("Print Key Map"));
    // The sheet is one page; there is no range to choose.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    return dialog.exec() == QDialog::Accepted;
}
