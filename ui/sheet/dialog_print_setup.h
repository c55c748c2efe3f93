/*
 * Puts the printer choice to the user in a modal dialog.
 */
#pragma once

#include "ui/sheet/print_setup.h"

// Qt's print dialog.
class DialogPrintSetup : public PrintSetup {
public:
    bool Ask(QPrinter& printer, QWidget* owner) override;
};
