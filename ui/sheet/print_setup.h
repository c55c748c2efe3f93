#pragma once

class QPrinter;
class QWidget;

// Lets the user choose the printer and page for a sheet. The window shows
// Qt's print dialog; tests answer it by pointing the printer at a PDF file.
class PrintSetup {
public:
    virtual ~PrintSetup() = default;
    // False when the user cancelled.
    virtual bool Ask(QPrinter& printer, QWidget* owner) = 0;
};
