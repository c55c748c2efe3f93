#include "window_test_support.h"

#include <QAbstractButton>
#include <QPrinter>
#include <QRadioButton>
#include <QTest>

#include "ui/key_button.h"

WindowFixture::WindowFixture()
    : Window(std::make_unique<MainWindow>(Keyboard, &Prompter, nullptr, &Chooser, &Printer)) {
    Window->show();
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(Window.get());
}

WindowFixture::~WindowFixture() = default;

LayoutPage& WindowFixture::Show(LayoutSize size) {
    Click(Window->SizeRadio(size));
    return Window->Page(size);
}

QPoint CentreOf(const QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

void DragTo(LayoutPage& page, int before_index, QPoint global_drop) {
    KeyButton* source = page.BeforeKey(before_index);
    QTest::mousePress(source, Qt::LeftButton, {}, source->rect().center());
    QTest::mouseMove(source, source->mapFromGlobal(global_drop));
    QTest::mouseRelease(source, Qt::LeftButton, {}, source->mapFromGlobal(global_drop));
}

void Drag(LayoutPage& page, int before_index, int after_index) {
    DragTo(page, before_index, CentreOf(page.AfterKey(after_index)));
}

KeyCodeTable WithChanges(KeyCodeTable table, const std::vector<SlotCode>& changes) {
    for (const SlotCode& change : changes)
        table[static_cast<std::size_t>(change.Slot)] = static_cast<std::uint8_t>(change.Code);
    return table;
}

void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

bool PdfPrintSetup::Ask(QPrinter& printer, QWidget*) {
    if (PdfPath.empty()) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(PdfPath));
    return true;
}
