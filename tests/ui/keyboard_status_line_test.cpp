/*
 * Drives the keyboard status line against a simulated keyboard and compares the rich text it ends
 * up showing with an expected line. Each test creates the SimulatedKeyboard before the widget that
 * is given it, so the keyboard is also destroyed after that widget. Faults are set on the keyboard
 * before the line is made, while plug changes come later, by a direct call or through SIGUSR1.
 * Where text arrives through the event loop, WaitForText waits for it but reports nothing itself,
 * so an EXPECT or ASSERT on the text has to follow.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLayout>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/simulated_keyboard.h"
#include "session/keyboard_status_tracker.h"
#include "ui/keyboard_status_line.h"
#include "ui/main_window.h"
#include "ui/plug_signal.h"
#include "ui/qt_values.h"

namespace {

const std::string Node = SimulatedKeyboard::KeyboardPath;

// Runs the event loop until the line shows text, or gives up after a while
// (the comparison that follows then tells what it showed instead).
void WaitForText(const KeyboardStatusLine& line, const QString& text) {
    const QDeadlineTimer deadline(5000);
    while (line.Text() != text && !deadline.hasExpired()) {
        // The 50 ms limit hands control back regularly, so that the text and the five second
        // deadline are both checked again.
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

// Text() returns markup, so plain parts are escaped before they are compared; the link in the
// permission case is appended after escaping to keep its tags intact.
QString Escaped(const std::string& text) { return ToQString(text).toHtmlEscaped(); }

// Must stay below Node: objects at namespace scope in one source file are initialised in order,
// and this one reads Node while it is being built.
const QString WritableLine = Escaped(std::string("键盘已连接，可以写入（") + Node + "）");
const QString NotConnectedLine = Escaped("键盘未连接");

// A shown line: its first look follows its first drawing.
KeyboardStatusLine* MakeLine(SimulatedKeyboard& keyboard) {
    // The line has no parent, so the caller owns it; the tests put it straight into a unique_ptr.
    auto* line = new KeyboardStatusLine(keyboard, SimulatedKeyboard::KeyboardIds.VendorId,
                                        SimulatedKeyboard::KeyboardIds.ProductId);
    line->show();
    return line;
}

struct LineCase {
    const char* Name;
    std::function<void(SimulatedKeyboard&)> Setup;
    QString Text;
    bool Link;
};

TEST(KeyboardStatusLine, ShowsEachPlatformSituation) {
    const LineCase cases[] = {
        {"writable", [](SimulatedKeyboard&) {}, WritableLine, false},
        {"permission missing", [](SimulatedKeyboard& k) { k.Fail(SimStep::WriteOpenAccess); },
         Escaped(std::string("键盘已连接，但当前用户没有写入权限：需要安装 udev 规则 70-quillo.rules。（") + Node +
                 "）") +
             " <a href=\"fix\">如何修复...</a>",
         true},
        {"probe fails otherwise", [](SimulatedKeyboard& k) { k.Fail(SimStep::AccessProbe); },
         Escaped(std::string("键盘已连接，但无法打开（") + Node + "）：simulated: Input/output error"), false},
        {"unplugged", [](SimulatedKeyboard& k) { k.Unplug(); }, NotConnectedLine, false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh keyboard for each case keeps a fault or an unplugging from reaching the next
        // one.
        SimulatedKeyboard keyboard(false);
        c.Setup(keyboard);
        std::unique_ptr<KeyboardStatusLine> line(MakeLine(keyboard));
        EXPECT_TRUE(line->IsWatching());
        WaitForText(*line, c.Text);
        EXPECT_EQ(line->Text(), c.Text);
        EXPECT_EQ(line->Text().contains(QStringLiteral("<a href")), c.Link);
        // Finding out the state must leave no write open on record, even where the text says that
        // the keyboard can be written.
        EXPECT_TRUE(keyboard.WriteOpens().empty());
    }
}

// The first frame is the final one: the line has its text before it is
// ever shown, and plain status text takes no focus.
TEST(KeyboardStatusLine, HasItsTextBeforeItIsFirstShown) {
    SimulatedKeyboard keyboard(false);
    KeyboardStatusLine line(keyboard, SimulatedKeyboard::KeyboardIds.VendorId,
                            SimulatedKeyboard::KeyboardIds.ProductId);
    // Neither show() nor the event loop has run yet, so the text checked next can only come from
    // construction.
    EXPECT_FALSE(line.isVisible());
    EXPECT_EQ(line.Text(), WritableLine);
    auto* label = line.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textInteractionFlags(), Qt::NoTextInteraction);
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
}

TEST(KeyboardStatusLine, LinkOpensTheFixRequest) {
    SimulatedKeyboard keyboard(false);
    keyboard.Fail(SimStep::WriteOpenAccess);
    std::unique_ptr<KeyboardStatusLine> line(MakeLine(keyboard));
    int requests = 0;
    QObject::connect(line.get(), &KeyboardStatusLine::HowToFixRequested, [&] { ++requests; });
    line->Refresh();
    auto* label = line->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    // Emitting the label's own signal takes the place of a click, which would need the position of
    // the link on screen.
    emit label->linkActivated(QStringLiteral("fix"));
    EXPECT_EQ(requests, 1);
}

TEST(KeyboardStatusLine, FollowsPlugAndUnplugThroughTheSocketNotifier) {
    SimulatedKeyboard keyboard(false);
    std::unique_ptr<KeyboardStatusLine> line(MakeLine(keyboard));
    WaitForText(*line, WritableLine);
    ASSERT_EQ(line->Text(), WritableLine);
    // Starts with the unplugged text because the keyboard is known to be plugged here: the first
    // toggle unplugs it, the second plugs it in again, and so on.
    const std::vector<QString> sequence = {NotConnectedLine, WritableLine, NotConnectedLine, WritableLine};
    for (const QString& expected : sequence) {
        keyboard.TogglePlugged();
        // Only the notifier can move the line now: nothing else looks again.
        WaitForText(*line, expected);
        EXPECT_EQ(line->Text(), expected);
    }
}

TEST(KeyboardStatusLine, SigusrOneTogglesTheSimulatedKeyboard) {
    SimulatedKeyboard keyboard(false);
    PlugSignal plug_signal(keyboard);
    // Stops the test before raise() if nothing listens, since the default action of SIGUSR1 ends
    // the whole process.
    ASSERT_TRUE(plug_signal.IsListening());
    std::unique_ptr<KeyboardStatusLine> line(MakeLine(keyboard));
    WaitForText(*line, WritableLine);
    ASSERT_EQ(line->Text(), WritableLine);
    for (const QString& expected : {NotConnectedLine, WritableLine}) {
        ASSERT_EQ(raise(SIGUSR1), 0);
        WaitForText(*line, expected);
        EXPECT_EQ(line->Text(), expected);
        EXPECT_EQ(keyboard.IsPlugged(), expected == WritableLine);
    }
}

TEST(KeyboardStatusLine, SitsAtTheFootOfTheMainWindow) {
    SimulatedKeyboard keyboard(false);
    MainWindow window(keyboard);
    window.show();
    ASSERT_NE(window.StatusLine(), nullptr);
    WaitForText(*window.StatusLine(), WritableLine);
    EXPECT_EQ(window.StatusLine()->Text(), WritableLine);
    EXPECT_TRUE(window.StatusLine()->isVisible());
    // Below the menu bar and the page, over none of the page's controls.
    QLayout* layout = window.layout();
    ASSERT_NE(layout, nullptr);
    // A layout keeps its menu bar apart from its items, so the loop below would not find it.
    std::vector<const QWidget*> above = {layout->menuBar()};
    for (int i = 0; i < layout->count(); ++i) {
        const QWidget* widget = layout->itemAt(i)->widget();
        if (widget != nullptr && widget != window.StatusLine()) above.push_back(widget);
    }
    // Exactly the menu bar and one page; a further widget in the layout has to be accounted for
    // here.
    ASSERT_EQ(above.size(), 2u);
    for (const QWidget* widget : above) {
        ASSERT_NE(widget, nullptr);
        // bottom() is the last row inside a rectangle, so a widget ending at row 99 and a line
        // starting at row 100 touch without overlapping.
        EXPECT_LT(widget->geometry().bottom(), window.StatusLine()->geometry().top())
            << widget->metaObject()->className();
    }
}

}  // namespace
