// Keyboard > History...: the writes of the keyboard listed newest first with
// their layer, source and changed keys; the keys changed since the layer's
// write before and since the factory table; "Write Again" sends exactly the
// entry's table after asking, "Open in Page" puts its layer on the page as
// one undo step, and a size that hides its keys refuses it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QUndoStack>

#include <string>
#include <vector>

#include "device/simulated_keyboard.h"
#include "tests/scoped_variable.h"
#include "tests/scratch_folder.h"
#include "ui/history_dialog.h"
#include "ui/layout_page.h"
#include "window_test_support.h"

namespace {

// Key positions as Drag takes them, first the source and then the target.
constexpr int Esc = 0, F9 = 9, Caps = 51, Ctrl = 76, Alt = 78, Pause = 103;

// Copies the rows' texts in order, so that one comparison checks their number, order and wording
// together.
std::vector<QString> Lines(const QListWidget& list) {
    std::vector<QString> lines;
    for (int i = 0; i < list.count(); ++i) lines.push_back(list.item(i)->text());
    return lines;
}

class HistoryWindow : public testing::Test {
protected:
    // Three writes from the window: standard Caps onto Ctrl, Fn F9 onto
    // Pause, then standard with Caps onto Alt as well.
    void WriteThree(LayoutPage& page) {
        // The drags add up on the page: the first write holds Ctrl -> Caps, and the third holds
        // that and Alt -> Caps. Hence m_First and m_Third differ at Alt, which lets later tests
        // tell the two standard writes apart.
        Drag(page, Caps, Ctrl);
        Click(page.Button(PageControl::ActivateNewMap));
        m_First = page.Model().Editor().StdTable();
        Click(page.Button(PageControl::FnLayer));
        // Drags go to the layer last clicked, so this one changes the Fn table and the standard
        // edits stay as they were.
        Drag(page, F9, Pause);
        Click(page.Button(PageControl::ActivateNewMap));
        Click(page.Button(PageControl::StdLayer));
        Drag(page, Caps, Alt);
        Click(page.Button(PageControl::ActivateNewMap));
        m_Third = page.Model().Editor().StdTable();
    }

    // Returns null when the menu entry or the dialog is not found, so callers assert on the result
    // before using it. The dialog is looked up as a child of the window, and trigger() has to come
    // back with it still open for the test to go on.
    HistoryDialog* OpenHistory(WindowFixture& fixture) {
        QAction* history = MenuAction(*fixture.Window, QStringLiteral("&Keyboard"), QStringLiteral("&History..."));
        if (history == nullptr) return nullptr;
        history->trigger();
        return fixture.Window->findChild<HistoryDialog*>();
    }

    // After WriteThree, the dialog with the first write (the oldest)
    // selected as a screen reader selects a row: the current row stays.
    HistoryDialog* OpenOnTheFirstWrite(WindowFixture& fixture, LayoutPage& page) {
        WriteThree(page);
        HistoryDialog* dialog = OpenHistory(fixture);
        if (dialog == nullptr) return nullptr;
        QTreeWidget& list = *dialog->Entries();
        // Row 2 is the oldest of three, as the newest comes first. Calling select() on the
        // selection model changes the selection but not the current index, so the dialog's buttons
        // have to follow the selected row; setCurrentItem would move both and hide the difference.
        list.selectionModel()->select(list.model()->index(2, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return dialog;
    }

    // GoogleTest builds a new fixture for each test, so every test starts with its own state
    // folder. The folder must be declared before the variable that reads its path.
    ScratchFolder m_Folder;
    ScopedVariable m_StateHome{"XDG_STATE_HOME", (m_Folder.Path() / "state").string()};
    // Both stay zeroed until WriteThree fills them, so they mean something just in the tests that
    // call it.
    KeyCodeTable m_First{};
    KeyCodeTable m_Third{};
};

TEST_F(HistoryWindow, ListsTheWritesNewestFirstWithWhatEachChanged) {
    WindowFixture fixture;
    LayoutPage& page = fixture.Show(LayoutSize::Key108);
    WriteThree(page);
    HistoryDialog* dialog = OpenHistory(fixture);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    QTreeWidget& list = *dialog->Entries();
    ASSERT_EQ(list.topLevelItemCount(), 3);
    struct Row {
        const char* Layer;
        const char* Source;
        const char* Changed;
    };
    // The last column counts keys that differ from the factory table, not from the write before:
    // the newest row shows 2, for Ctrl and Alt, although it added just Alt.
    const Row rows[] = {{"标准层", "窗口", "2"}, {"Fn 层", "窗口", "1"}, {"标准层", "窗口", "1"}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(list.topLevelItem(row)->text(0), QString::number(row + 1)) << "numbered as quillo history does";
        EXPECT_EQ(list.topLevelItem(row)->text(2), QString::fromUtf8(rows[row].Layer));
        EXPECT_EQ(list.topLevelItem(row)->text(3), QStringLiteral("完成"));
        EXPECT_EQ(list.topLevelItem(row)->text(4), QString::fromUtf8(rows[row].Source));
        EXPECT_EQ(list.topLevelItem(row)->text(5), QString::fromUtf8(rows[row].Changed));
    }
    // The newest standard write against the standard one before it, and against the factory table.
    EXPECT_EQ(list.currentIndex().row(), 0);
    // The Fn write lies between the two standard ones and must be skipped. Compared with the first
    // write, Ctrl is unchanged and Alt is the one difference.
    EXPECT_EQ(Lines(*dialog->SinceBefore()), std::vector<QString>{QStringLiteral("Alt: Alt -> Caps")});
    EXPECT_EQ(Lines(*dialog->SinceFactory()),
              (std::vector<QString>{QStringLiteral("Ctrl: Ctrl -> Caps"), QStringLiteral("Alt: Alt -> Caps")}));
    // The oldest entry has no earlier write of its layer, so the list holds a single line saying
    // so instead of being empty.
    list.setCurrentItem(list.topLevelItem(2));
    EXPECT_EQ(Lines(*dialog->SinceBefore()), std::vector<QString>{QStringLiteral("这一层之前没有写入记录")});
    dialog->close();
}

TEST_F(HistoryWindow, WriteAgainSendsExactlyTheEntrysTableAfterAsking) {
    WindowFixture fixture;
    LayoutPage& page = fixture.Show(LayoutSize::Key108);
    HistoryDialog* dialog = OpenOnTheFirstWrite(fixture, page);
    ASSERT_NE(dialog, nullptr);
    QTreeWidget& list = *dialog->Entries();

    // The prompter answers from this list, so the first click is declined and the second, after
    // the list is set again, is accepted.
    fixture.Prompter.Answers = {false};
    dialog->WriteButton()->click();
    ASSERT_EQ(fixture.Prompter.Questions.size(), 1u);
    // These three are the writes made by WriteThree.
    EXPECT_EQ(fixture.Keyboard.Tables().size(), 3u) << "called off: nothing sent";

    fixture.Prompter.Answers = {true};
    // The page still holds the third write's table here, so sending the page's table instead of
    // the entry's would fail the comparison with m_First.
    const KeyCodeTable page_table = page.Model().Editor().StdTable();
    dialog->WriteButton()->click();
    ASSERT_EQ(fixture.Keyboard.Tables().size(), 4u);
    EXPECT_EQ(fixture.Keyboard.Tables().back(), m_First);
    EXPECT_EQ(page.Model().Editor().StdTable(), page_table) << "the page keeps its edits";
    EXPECT_EQ(fixture.Prompter.Messages.back(), "启用新布局成功!\n标准层。");
    ASSERT_EQ(list.topLevelItemCount(), 4) << "the write again is an entry of its own";
    // The repeated first write differs from the factory table at Ctrl alone, so its count is 1,
    // where the entry below it has 2.
    EXPECT_EQ(list.topLevelItem(0)->text(5), QStringLiteral("1"));
    dialog->close();
}

TEST_F(HistoryWindow, OpenInPageTakesTheEntrysLayerAsOneUndoStep) {
    WindowFixture fixture;
    LayoutPage& page = fixture.Show(LayoutSize::Key108);
    HistoryDialog* dialog = OpenOnTheFirstWrite(fixture, page);
    ASSERT_NE(dialog, nullptr);
    // Taken after WriteThree, whose drags have already put steps on the stack.
    const int steps = page.Model().UndoStack().count();
    const KeyCodeTable fn_table = page.Model().Editor().FnTable();
    dialog->OpenButton()->click();
    EXPECT_EQ(page.Model().Editor().StdTable(), m_First);
    EXPECT_EQ(page.Model().Editor().FnTable(), fn_table) << "the other layer keeps what the page has";
    ASSERT_EQ(page.Model().UndoStack().count(), steps + 1);
    page.Model().UndoStack().undo();
    // Undo returns to the table the page had before the entry was opened, which is that of the
    // third write.
    EXPECT_EQ(page.Model().Editor().StdTable(), m_Third);
    dialog->close();
}

// The newest entry is what the keyboard holds, even when another page wrote
// it: opened, the layer has no unwritten edits; an older one leaves the
// layer marked.
TEST_F(HistoryWindow, OpenInPageOfTheKeyboardsMapLeavesNoUnwrittenMark) {
    WindowFixture fixture;
    // The writes come from a page of another size, so the 108-key page shown next has to learn
    // from the entry, not from its own writes, what the keyboard holds.
    WriteThree(fixture.Show(LayoutSize::Key87));
    LayoutPage& page = fixture.Show(LayoutSize::Key108);
    HistoryDialog* dialog = OpenHistory(fixture);
    ASSERT_NE(dialog, nullptr);
    QTreeWidget& list = *dialog->Entries();
    // Row 0 is the newest standard write, equal to the keyboard's table, so no mark is expected.
    // Row 2 is the first write, which lacks Alt -> Caps and so differs from the keyboard.
    for (const auto& [row, marked] : {std::pair{0, false}, {2, true}}) {
        SCOPED_TRACE(row);
        list.setCurrentItem(list.topLevelItem(row));
        dialog->OpenButton()->click();
        EXPECT_EQ(page.Model().Editor().StdTable(), row == 0 ? m_Third : m_First);
        EXPECT_EQ(page.Button(PageControl::StdLayer)->text().endsWith(QStringLiteral(" *")), marked);
    }
    dialog->close();
}

TEST_F(HistoryWindow, ASizeThatHidesTheEntrysKeysRefusesIt) {
    WindowFixture fixture;
    LayoutPage& wide = fixture.Show(LayoutSize::Key108);
    // A single changed key is enough: the entry opens or is refused as a whole, and the 61-key
    // page has to keep its table untouched.
    Drag(wide, Caps, Esc);
    Click(wide.Button(PageControl::ActivateNewMap));
    LayoutPage& small = fixture.Show(LayoutSize::Key61);
    HistoryDialog* dialog = OpenHistory(fixture);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->Entries()->topLevelItemCount(), 1);
    const KeyCodeTable before = small.Model().Editor().StdTable();
    // Counted just before the click, so messages from the earlier write do not matter and exactly
    // one new one is required.
    const std::size_t messages = fixture.Prompter.Messages.size();
    dialog->OpenButton()->click();
    EXPECT_EQ(small.Model().Editor().StdTable(), before);
    ASSERT_EQ(fixture.Prompter.Messages.size(), messages + 1);
    // Just the beginning is compared, which leaves the rest of the message free to change.
    EXPECT_TRUE(QString::fromStdString(fixture.Prompter.Messages.back()).startsWith(QStringLiteral("这次写入的布局无法打开")));
    dialog->close();
}

TEST_F(HistoryWindow, WithoutWritesTheListSaysSo) {
    WindowFixture fixture;
    fixture.Show(LayoutSize::Key108);
    HistoryDialog* dialog = OpenHistory(fixture);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Entries()->topLevelItemCount(), 0);
    // With no entry to act on, both buttons must be disabled, so neither can be clicked without a
    // selected write.
    EXPECT_FALSE(dialog->WriteButton()->isEnabled());
    EXPECT_FALSE(dialog->OpenButton()->isEnabled());
    dialog->close();
}

}  // namespace
