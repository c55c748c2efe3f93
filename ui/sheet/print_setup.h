#pragma once

#include <functional>

class QPrinter;
class QWidget;

// Lets the user choose the printer and page for a sheet. The window shows
// Qt's print dialog; tests answer it by pointing the printer at a PDF file.
class PrintSetup {
public:
    virtual ~PrintSetup() = default;
    // answered gets false when the user cancelled: at once, or from the
    // event loop (the window's dialog is opened, not run in a loop of its
    // own); printer stays alive until then.
    virtual void Ask(QPrinter& printer, QWidget* owner, std::function<void(bool)> answered) = 0;
};
