// Two keyboards of the model at once: the status line offers the choice of
// the one written, and the window writes and speaks of that one alone.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include "device/keyboard_search.h"
#include "layouts/remap_keys.h"
#include "model/key_map_file.h"
#include "records/last_written.h"
#include "session/device_context.h"
#include "tests/scoped_variable.h"
#include "tests/scratch_folder.h"
#include "ui/keyboard_status_line.h"
#include "ui/layout_page.h"
#include "ui/main_window.h"
#include "window_test_support.h"

namespace {

const std::string Twin = "usb-0:2 serial T1";

void PlugTwin(WindowFixture& fixture) {
    fixture.Keyboard.AddInterfaceAfter(
        {"/dev/hidraw-twin-media", SimulatedKeyboard::KeyboardIds, 0x000C, std::nullopt, "usb-0:2", "T1"});
    fixture.Keyboard.AddInterfaceAfter(
        {"/dev/hidraw-twin", SimulatedKeyboard::KeyboardIds, 0xFF00, KeyMapReportDescriptor(), "usb-0:2", "T1"});
    fixture.Window->StatusLine()->Refresh();
}

QStringList Items(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    return items;
}

class KeyboardChooser : public testing::Test {
protected:
    ScratchFolder m_Folder;
    ScopedVariable m_StateHome{"XDG_STATE_HOME", (m_Folder.Path() / "state").string()};
};

TEST_F(KeyboardChooser, OneKeyboardShowsNoChooserSeveralChooseTheOneWrittenAndItsRecord) {
    WindowFixture fixture;
    KeyboardStatusLine& line = *fixture.Window->StatusLine();
    LayoutPage& page = fixture.Show(LayoutSize::Key87);
    EXPECT_TRUE(line.Chooser() == nullptr || !line.Chooser()->isVisible());

    PlugTwin(fixture);
    QComboBox* chooser = line.Chooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(Items(*chooser), (QStringList{SimulatedKeyboard::KeyboardPlace, QString::fromStdString(Twin)}));
    EXPECT_EQ(chooser->currentIndex(), 0);
    EXPECT_FALSE(chooser->accessibleName().isEmpty());

    // Chosen as a user would (the keyboard's arrows on the focused box).
    chooser->setFocus();
    QTest::keyClick(chooser, Qt::Key_Down);
    EXPECT_EQ(line.Status().Keyboard, Twin);
    EXPECT_EQ(line.Status().Path, "/dev/hidraw-twin");
    ASSERT_EQ(page.DropKey(KeyMapIndexOfLabel(PageRemapKeys(), "Caps"), {KeyMapIndexOfLabel(PageRemapKeys(), "Ctrl")},
                           false),
              DropResult::Applied);
    Click(page.Button(PageControl::ActivateNewMap));
    ASSERT_EQ(fixture.Keyboard.Reports().size(), 3u);
    for (const SimReport& report : fixture.Keyboard.Reports()) EXPECT_EQ(report.Path, "/dev/hidraw-twin");
    EXPECT_EQ(fixture.Prompter.Messages, std::vector<std::string>{"启用新布局成功!\n标准层。"});

    // The record is the twin's; the other keyboard has none.
    const LastWrittenStore store((m_Folder.Path() / "state" / "quillo").string());
    EXPECT_EQ(store.Read({0x0C45, 0x7908, false, Twin}).State, LastWrittenLookup::Kind::Found);
    EXPECT_EQ(store.Read({0x0C45, 0x7908, false, SimulatedKeyboard::KeyboardPlace}).State,
              LastWrittenLookup::Kind::None);
    EXPECT_NE(page.HintLine()->text().toStdString().find("标准层，87Key"), std::string::npos)
        << page.HintLine()->text().toStdString();
    // Choosing the other one: its (empty) record is what the line speaks of.
    QTest::keyClick(chooser, Qt::Key_Up);
    EXPECT_EQ(page.HintLine()->text().toStdString(), NothingWrittenRecorded);

    // The other one goes and comes back: the twin stays chosen.
    QTest::keyClick(chooser, Qt::Key_Down);
    fixture.Keyboard.Unplug();
    line.Refresh();
    EXPECT_FALSE(chooser->isVisible());
    fixture.Keyboard.Plug();
    line.Refresh();
    EXPECT_EQ(line.Status().Keyboard, Twin);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->currentText().toStdString(), Twin);
    // The twin goes while chosen: the choice goes with it.
    fixture.Keyboard.RemoveInterface("/dev/hidraw-twin");
    fixture.Keyboard.RemoveInterface("/dev/hidraw-twin-media");
    line.Refresh();
    EXPECT_FALSE(chooser->isVisible());
    PlugTwin(fixture);
    EXPECT_EQ(line.Status().Keyboard, SimulatedKeyboard::KeyboardPlace);
    EXPECT_EQ(chooser->currentIndex(), 0);
}

TEST_F(KeyboardChooser, AWriteThatMustChooseRefusesWithoutSendingAnything) {
    // A second keyboard came after the status line last looked: the page
    // never picks one of them silently.
    WindowFixture fixture;
    LayoutPage& page = fixture.Show(LayoutSize::Key87);
    fixture.Keyboard.AddInterfaceAfter(
        {"/dev/hidraw-twin", SimulatedKeyboard::KeyboardIds, 0xFF00, KeyMapReportDescriptor(), "usb-0:2", "T1"});
    Click(page.Button(PageControl::ActivateNewMap));
    EXPECT_TRUE(fixture.Keyboard.Reports().empty());
    EXPECT_EQ(fixture.Prompter.Messages,
              std::vector<std::string>{std::string(UploadOutcomeMessage(UploadOutcome::SeveralKeyboards))});
}

}  // namespace
