/*
 * Turns the steps of a test into Qt mouse events on the real widgets and supplies the fixture that
 * wires the main window to its test doubles. Drag finds the centre of a lower key and hands it to
 * DragTo, while Show goes through Click.
 */
#include "window_test_support.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <QAbstractButton>
#include <QPrinter>
#include <QRadioButton>
#include <QTest>

#include "ui/keyboard_view.h"
#include "ui/layout_page.h"

// Window is declared last in the struct, so it is built after, and destroyed before, the keyboard,
// prompter, chooser and printer it is given.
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

QPoint CentreOf(const KeyboardView& view, int index) { return view.mapToGlobal(view.KeyRect(index).center()); }

void DragTo(LayoutPage& page, int before_index, QPoint global_drop) {
    KeyboardView& source = page.BeforeKeys();
    // The events go to the upper view, so the drop point is converted to its coordinates and may
    // lie outside its bounds.
    const QPoint drop = source.mapFromGlobal(global_drop);
    QTest::mousePress(&source, Qt::LeftButton, {}, source.KeyRect(before_index).center());
    QTest::mouseMove(&source, drop);
    QTest::mouseRelease(&source, Qt::LeftButton, {}, drop);
}

void Drag(LayoutPage& page, int before_index, int after_index) {
    DragTo(page, before_index, CentreOf(page.AfterKeys(), after_index));
}

// The table is passed by value, so the caller's copy stays unchanged. If a slot is listed twice,
// the later code wins.
KeyCodeTable WithChanges(KeyCodeTable table, const std::vector<SlotCode>& changes) {
    for (const SlotCode& change : changes)
        table[static_cast<std::size_t>(change.Slot)] = static_cast<std::uint8_t>(change.Code);
    return table;
}

void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

void ClickKey(KeyboardView& view, int index, Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(&view, Qt::LeftButton, modifiers, view.KeyRect(index).center());
}

void PdfPrintSetup::Ask(QPrinter& printer, QWidget*, std::function<void(bool)> answered) {
    if (PdfPath.empty()) {
        answered(false);
        return;
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(PdfPath));
    answered(true);
}

QAction* MenuAction(MainWindow& window, const QString& menu_title, const QString& text) {
    for (QAction* menu_action : window.findChild<QMenuBar*>()->actions()) {
        // Titles match exactly, including the ampersand of the shortcut.
        if (menu_action->text() != menu_title) continue;
        for (QAction* action : menu_action->menu()->actions()) {
            if (action->text() == text) return action;
        }
    }
    return nullptr;
}
