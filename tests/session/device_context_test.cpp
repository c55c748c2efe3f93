/*
 * Uploads key-code tables to a simulated keyboard and checks both what the caller is told and what
 * the keyboard received. The command tests prepare a TestPage, arm a fault or rearrange interfaces
 * before the command, run WriteToKeyboard, then read back the keyboard's records of reports,
 * tables, pauses and open handles. Those records add up over a keyboard's life, so each looped
 * case builds its own page or keyboard. The SendKeyCodeTable tests leave out the search and hand
 * over a handle directly. The closing tests pin the text and icon that belong to each outcome.
 */
#include <gtest/gtest.h>

#include <functional>

#include <cerrno>
#include <chrono>
#include <set>
#include <thread>

#include "session/device_context.h"
#include "session/write_session.h"
#include "tests/session/session_test_support.h"

namespace {

using namespace std::chrono_literals;

// Fills the table with values that wrap at 256: entry 36 is 255 and entry 37 is 262 - 256 = 6. As
// 7 is odd, a value comes back only after 256 entries, so a shifted or swapped chunk cannot pass
// for the right one.
KeyCodeTable PatternTable() {
    KeyCodeTable table;
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return table;
}

enum class Command { Activate, Restore };

// Runs one command the way the window does; counts page resets.
UploadOutcome RunCommand(Command command, TestPage& page, const KeyCodeTable& table, int& resets) {
    // With the table alone, the remaining request fields keep their defaults, and success is
    // reported as NewMapActivated.
    if (command == Command::Activate) return WriteToKeyboard(page.Context, {table}).Outcome;
    // The callback counts into the caller's variable by reference, so that variable has to outlive
    // the command. Callers must set it to zero first, since it is only ever incremented here.
    return WriteToKeyboard(page.Context, {table, UploadOutcome::StandardMapRestored, false, "", [&resets] { ++resets; }})
        .Outcome;
}

// Expects a keyboard that has taken exactly one complete table since it was made. A failed ASSERT
// leaves only this helper, so the calling test still runs its remaining checks.
void ExpectPacedChunksInOrder(const SimulatedKeyboard& keyboard, const KeyCodeTable& table) {
    ASSERT_EQ(keyboard.Tables().size(), 1u);
    EXPECT_EQ(keyboard.Tables()[0], table);
    // Stops here on a wrong count, because the loop below indexes the reports by chunk number.
    ASSERT_EQ(keyboard.Reports().size(), 3u);
    for (int chunk = 0; chunk < ChunkCount; ++chunk) {
        const SimReport& report = keyboard.Reports()[static_cast<std::size_t>(chunk)];
        const RemapReport expected = BuildRemapReport(table, chunk);
        EXPECT_EQ(report.Bytes, std::vector<std::uint8_t>(expected.begin(), expected.end())) << chunk;
        // The first report has no predecessor to measure from, so only the gaps 0 to 1 and 1 to 2
        // are compared. The pause after the last report shows up in Pauses() instead.
        if (chunk > 0) {
            EXPECT_GE(report.At - keyboard.Reports()[static_cast<std::size_t>(chunk) - 1].At, ReportPause) << chunk;
        }
    }
    // One pause per report, the last included, which makes three and not two.
    EXPECT_EQ(keyboard.Pauses(), (std::vector<std::chrono::milliseconds>{10ms, 10ms, 10ms}));
    EXPECT_TRUE(keyboard.Rejections().empty());
}

TEST(UploadCommands, WithoutFaultTheWholeTableArrivesAndSuccessIsTold) {
    const KeyCodeTable table = PatternTable();
    for (Command command : {Command::Activate, Command::Restore}) {
        SCOPED_TRACE(command == Command::Activate ? "activate" : "restore");
        TestPage page;
        int resets = 0;
        const UploadOutcome outcome = RunCommand(command, page, table, resets);
        EXPECT_EQ(outcome,
                  command == Command::Activate ? UploadOutcome::NewMapActivated : UploadOutcome::StandardMapRestored);
        ExpectPacedChunksInOrder(page.Keyboard, table);
        EXPECT_EQ(resets, command == Command::Restore ? 1 : 0);
        // The list is compared whole: success itself adds no status line and is told through the
        // returned outcome alone.
        EXPECT_EQ(page.StatusLines(),
                  (std::vector<std::string>{Stamped(SearchStartedStatus), Stamped(KeyboardFoundStatus),
                                            Stamped(WriteOpenedStatus)}));
        // The link must hold no handle once the command is over, and the keyboard's own count
        // below confirms that it was really closed, not just forgotten.
        EXPECT_EQ(page.Link.WriteHandle, HidHandle::None);
        EXPECT_EQ(page.Keyboard.OpenHandleCount(), 0);
        EXPECT_EQ(page.Keyboard.MisuseCount(), 0);
        EXPECT_TRUE(page.Prompt.Shown.empty());
    }
}

TEST(UploadCommands, ReportsAreAtLeastTenMillisecondsApartInRealTime) {
    TestPage page(/*real_pause=*/true);
    const KeyCodeTable table = FactoryFnTable;
    // The clock starts before the search, so the elapsed time also holds the search and the open.
    // That is harmless, as only a lower bound is checked.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WriteToKeyboard(page.Context, {table}).Outcome, UploadOutcome::NewMapActivated);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ExpectPacedChunksInOrder(page.Keyboard, table);
    // The pause follows the third report too.
    EXPECT_GE(elapsed, 3 * ReportPause);
}

// One row of the fault table: the step that fails, and what the command must then return, send,
// reset and log.
struct FaultCase {
    const char* Name;
    SimStep Step;
    // Counted from 1. For FeatureWrite it picks the write that fails; for GoneAfterWrites it is
    // the number of reports accepted before the keyboard disappears.
    int Nth;
    UploadOutcome Outcome;       // for "Activate New Map"; success/not-found mapped for Restore
    std::size_t ReportsArrived;  // accepted by the keyboard
    bool PageReset;              // Restore: the page was reset
    // Bare messages without the stamp, which the test adds before comparing. These are views, so
    // the texts must live as long as the table.
    std::vector<std::string_view> Status;
};

// FaultCases copies these three lists while it is being initialised, so they have to stay defined
// above it.
const std::vector<std::string_view> StartOnly = {SearchStartedStatus};
const std::vector<std::string_view> OpenFailed = {SearchStartedStatus, KeyboardFoundStatus, WriteOpenFailedStatus};
const std::vector<std::string_view> WriteBroke = {SearchStartedStatus, KeyboardFoundStatus, WriteOpenedStatus,
                                                  WriteFailedStatus};

// Rows that fail before the device is open expect no reports and no page reset; rows that fail
// later expect WriteFailed and a reset. A single failed write still leaves 2 reports, since the
// other two chunks are sent, while a keyboard gone after one report leaves 1. A keyboard gone
// after the search still opens, and then accepts nothing.
const FaultCase FaultCases[] = {
    {"list",
     SimStep::List,
     1,
     UploadOutcome::KeyboardNotFound,
     0,
     false,
     {SearchStartedStatus, "获取设备列表失败: simulated: the interface list is unavailable"}},
    {"list out of memory", SimStep::ListOutOfMemory, 1, UploadOutcome::KeyboardNotFound, 0, false, StartOnly},
    {"ids of the opened device", SimStep::ReadIds, 1, UploadOutcome::WriteOpenFailed, 0, false, OpenFailed},
    {"write open", SimStep::WriteOpen, 1, UploadOutcome::WriteOpenFailed, 0, false, OpenFailed},
    {"node reused before the open", SimStep::ReplacedBeforeOpen, 1, UploadOutcome::WriteOpenFailed, 0, false,
     OpenFailed},
    {"write open, EACCES", SimStep::WriteOpenAccess, 1, UploadOutcome::AccessDenied, 0, false, OpenFailed},
    {"first write", SimStep::FeatureWrite, 1, UploadOutcome::WriteFailed, 2, true, WriteBroke},
    {"second write", SimStep::FeatureWrite, 2, UploadOutcome::WriteFailed, 2, true, WriteBroke},
    {"third write", SimStep::FeatureWrite, 3, UploadOutcome::WriteFailed, 2, true, WriteBroke},
    {"gone after the search", SimStep::GoneAfterSearch, 1, UploadOutcome::WriteFailed, 0, true, WriteBroke},
    {"gone after one report", SimStep::GoneAfterWrites, 1, UploadOutcome::WriteFailed, 1, true, WriteBroke},
    {"gone after two reports", SimStep::GoneAfterWrites, 2, UploadOutcome::WriteFailed, 2, true, WriteBroke},
};

TEST(UploadCommands, EveryInjectedFaultGivesItsOutcome) {
    const KeyCodeTable table = PatternTable();
    for (const FaultCase& c : FaultCases) {
        for (Command command : {Command::Activate, Command::Restore}) {
            SCOPED_TRACE(std::string(c.Name) + (command == Command::Activate ? ", activate" : ", restore"));
            TestPage page;
            // The fault has to be armed before the command runs, as the search is already one of
            // the steps that can fail.
            page.Keyboard.Fail(c.Step, c.Nth);
            int resets = 0;

            // The same outcome is expected from both commands, because no row succeeds and the
            // commands differ only in their success outcome.
            EXPECT_EQ(RunCommand(command, page, table, resets), c.Outcome);
            EXPECT_EQ(page.Keyboard.Reports().size(), c.ReportsArrived);
            // Two accepted reports out of three do not make a table, so this stays empty even in
            // the rows where ReportsArrived is 2.
            EXPECT_TRUE(page.Keyboard.Tables().empty());
            EXPECT_TRUE(page.Keyboard.Rejections().empty());
            // Reads as (Restore and PageReset) ? 1 : 0. Activate passes no callback, so its count
            // stays 0 in every row. The reset happens even though the write failed, as long as the
            // device was opened.
            EXPECT_EQ(resets, command == Command::Restore && c.PageReset ? 1 : 0);
            std::vector<std::string> lines;
            for (std::string_view message : c.Status) lines.push_back(Stamped(message));
            EXPECT_EQ(page.StatusLines(), lines);
            // Nothing is sent through a keyboard that was not opened for writing.
            EXPECT_EQ(page.Keyboard.Pauses().size(), c.PageReset ? 3u : 0u);
            EXPECT_EQ(page.Link.WriteHandle, HidHandle::None);
            EXPECT_EQ(page.Keyboard.OpenHandleCount(), 0);
            EXPECT_EQ(page.Keyboard.MisuseCount(), 0);
            // Running out of memory while listing is told in a prompt and leaves no status line of
            // its own; the other faults show no prompt here.
            const bool out_of_memory = c.Step == SimStep::ListOutOfMemory;
            EXPECT_EQ(page.Prompt.Shown.size(), out_of_memory ? 1u : 0u);
        }
    }
}

// Here the listing itself works and simply holds no keyboard, unlike the injected list faults
// above.
TEST(UploadCommands, RestoreWithoutKeyboardLeavesThePageAlone) {
    TestPage page;
    page.Keyboard.Unplug();
    int resets = 0;
    EXPECT_EQ(RunCommand(Command::Restore, page, FactoryStdTable, resets), UploadOutcome::KeyboardNotFound);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(page.Keyboard.Pauses().size(), 0u);
}

// Both commands share one context, so this shows that nothing kept from the first lets the second
// skip a step: 3 status lines each make 6, and the device is opened twice.
TEST(UploadCommands, TwoActivationsSearchWriteAndCloseTwice) {
    TestPage page;
    EXPECT_EQ(WriteToKeyboard(page.Context, {FactoryStdTable}).Outcome, UploadOutcome::NewMapActivated);
    EXPECT_EQ(WriteToKeyboard(page.Context, {FactoryFnTable}).Outcome, UploadOutcome::NewMapActivated);
    EXPECT_EQ(page.Keyboard.Tables(), (std::vector<KeyCodeTable>{FactoryStdTable, FactoryFnTable}));
    EXPECT_EQ(page.StatusLines().size(), 6u);
    EXPECT_EQ(page.Keyboard.WriteOpens().size(), 2u);
    EXPECT_EQ(page.Keyboard.OpenHandleCount(), 0);
}

// All three reports go through the interface that declares the key-map
// report, whichever place it has among the keyboard's interfaces; where
// none declares it, through the first.
TEST(UploadCommands, ActivateWritesThroughTheInterfaceThatTakesTheReports) {
    struct Case {
        const char* Name;
        std::function<void(SimulatedKeyboard&)> Setup;
        std::string Path;
    };
    const Case cases[] = {
        {"another interface first",
         [](SimulatedKeyboard& k) { k.AddInterfaceBefore({"/dev/hidraw-first", SimulatedKeyboard::KeyboardIds, 0x000C, std::nullopt, SimulatedKeyboard::KeyboardPlace}); },
         SimulatedKeyboard::KeyboardPath},
        {"another interface last",
         [](SimulatedKeyboard& k) { k.AddInterfaceAfter({"/dev/hidraw-last", SimulatedKeyboard::KeyboardIds, 0x000C, std::nullopt, SimulatedKeyboard::KeyboardPlace}); },
         SimulatedKeyboard::KeyboardPath},
        {"none declares it",
         [](SimulatedKeyboard& k) {
             // Takes away the keyboard's own interface, the one that declares the report, so that
             // only the two added below can be chosen.
             k.Unplug();
             k.AddInterfaceBefore({"/dev/hidraw-first", SimulatedKeyboard::KeyboardIds, 0x000C, std::nullopt, SimulatedKeyboard::KeyboardPlace});
             // This one carries 0xFF00 but no descriptor. The expected path is still the first
             // interface, so that value alone must not win the choice.
             k.AddInterfaceAfter({"/dev/hidraw-last", SimulatedKeyboard::KeyboardIds, 0xFF00, std::nullopt, SimulatedKeyboard::KeyboardPlace});
         },
         "/dev/hidraw-first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TestPage page;
        c.Setup(page.Keyboard);
        EXPECT_EQ(WriteToKeyboard(page.Context, {FactoryStdTable}).Outcome, UploadOutcome::NewMapActivated);
        ASSERT_EQ(page.Keyboard.Reports().size(), 3u);
        // Every report is checked, since a write that changed interface between chunks would still
        // deliver three.
        for (const SimReport& report : page.Keyboard.Reports()) EXPECT_EQ(report.Path, c.Path);
    }
}

// Calls the sender without a search or an open. Each chunk is tried and fails with EBADF, and the
// result keeps the first failure, at chunk 0, rather than the last.
TEST(SendKeyCodeTable, ThroughNoHandleThreeWritesFailAndThePausesStillHappen) {
    SimulatedKeyboard keyboard(/*real_pause=*/false);
    const SendResult result = SendKeyCodeTable(keyboard, HidHandle::None, FactoryStdTable);
    EXPECT_EQ(result.FailedWrites, 3);
    EXPECT_EQ(result.FirstFailedChunk, 0);
    EXPECT_EQ(result.FirstError.Code, EBADF);
    EXPECT_EQ(keyboard.Pauses().size(), 3u);
    EXPECT_TRUE(keyboard.Reports().empty());
    EXPECT_TRUE(keyboard.Rejections().empty());
}

TEST(SendKeyCodeTable, AFailedWriteDoesNotStopTheNextChunk) {
    SimulatedKeyboard keyboard(/*real_pause=*/false);
    // The fault counts writes from 1 while FirstFailedChunk counts from 0, so failing write 2 is
    // reported below as chunk 1.
    keyboard.Fail(SimStep::FeatureWrite, 2);
    const HidResult<HidHandle> write = keyboard.Open(SimulatedKeyboard::KeyboardPath);
    ASSERT_TRUE(write.Ok());
    const SendResult result = SendKeyCodeTable(keyboard, write.Value, FactoryStdTable);
    EXPECT_EQ(result.FailedWrites, 1);
    EXPECT_EQ(result.FirstFailedChunk, 1);
    EXPECT_EQ(result.FirstError.Code, EIO);
    ASSERT_EQ(keyboard.Reports().size(), 2u);
    // The second report to arrive is chunk 2, at table offset 112. This shows that the sender
    // moved on and did not send chunk 1 again.
    EXPECT_EQ(keyboard.Reports()[1].Bytes[ChunkOffsetByte], 112);
    // The test opened this handle itself, so it also closes it.
    keyboard.Close(write.Value);
}

// Work done after the third report shortens the keyboard's pause after it,
// never below ReportPause from that report; the work sees the whole table sent.
TEST(SendKeyCodeTable, WorkDuringTheLastPauseKeepsTheKeyboardPaced) {
    // A simulated keyboard with real pauses that also remembers when it last finished handling a
    // report.
    struct StampedKeyboard : SimulatedKeyboard {
        StampedKeyboard() : SimulatedKeyboard(/*real_pause=*/true) {}
        HidError SetFeatureReport(HidHandle handle, std::span<const std::uint8_t> report) override {
            const HidError error = SimulatedKeyboard::SetFeatureReport(handle, report);
            // Taken after the base class has handled the report, so the rest measured later does
            // not include that handling. Each report overwrites it, which leaves the time of the
            // third.
            LastReport = std::chrono::steady_clock::now();
            return error;
        }
        std::chrono::steady_clock::time_point LastReport;
    };
    // No work, work shorter than the pause and work longer than it. With a pause of 10 ms, the
    // least rest expected is 10, 10 and 15 ms: 4 ms of work leaves about 6 to wait, and 15 ms uses
    // up the whole pause.
    for (const std::chrono::milliseconds work : {0ms, 4ms, 15ms}) {
        SCOPED_TRACE(work.count());
        StampedKeyboard keyboard;
        const HidResult<HidHandle> write = keyboard.Open(SimulatedKeyboard::KeyboardPath);
        ASSERT_TRUE(write.Ok());
        bool whole_table_sent = false;
        const SendResult result =
            SendKeyCodeTable(keyboard, write.Value, FactoryStdTable, [&](const SendResult& sent) {
                // Checked inside the callback, since looking after the call could not tell whether
                // the work ran before the third report.
                whole_table_sent = sent.Ok() && keyboard.Tables().size() == 1;
                std::this_thread::sleep_for(work);
            });
        // Read after the sender has returned, so it covers the work and whatever was left of the
        // pause.
        const auto rested = std::chrono::steady_clock::now() - keyboard.LastReport;
        EXPECT_TRUE(result.Ok());
        EXPECT_TRUE(whole_table_sent);
        EXPECT_GE(rested, std::max<std::chrono::steady_clock::duration>(ReportPause, work));
        // The record shows 10 ms for the last pause even when the work took 15, so it holds the
        // length asked for and not the time actually waited.
        EXPECT_EQ(keyboard.Pauses(), (std::vector<std::chrono::milliseconds>{10ms, 10ms, 10ms}));
        keyboard.Close(write.Value);
    }
}

TEST(UploadOutcomeMessage, ExactTexts) {
    const std::pair<UploadOutcome, const char*> cases[] = {
        {UploadOutcome::NewMapActivated, "启用新布局成功!"},
        {UploadOutcome::StandardMapRestored, "恢复标准布局成功!"},
        {UploadOutcome::FnLayerRestored, "恢复出厂 Fn 层成功!"},
        {UploadOutcome::KeyboardNotFound, "未找到设备!"},
        {UploadOutcome::AccessDenied,
         "没有写入设备的权限!请安装 udev 规则 70-quillo.rules，然后重新插拔键盘，"
         "或执行 udevadm control --reload-rules && udevadm trigger 重新加载 udev 规则。"},
        {UploadOutcome::WriteOpenFailed, "写访问打开设备失败!键盘布局没有改变。"},
        {UploadOutcome::WriteFailed, "写入设备失败!键盘可能只收到部分布局，请检查连接后重试。"},
        {UploadOutcome::Busy, "另一个 Quillo 正在写入键盘!键盘布局没有改变，请稍后重试。"},
    };
    // Collects the texts so that two outcomes sharing one message are caught even if the table
    // above were edited to agree with them.
    std::set<std::string_view> distinct;
    for (const auto& [outcome, text] : cases) {
        EXPECT_EQ(UploadOutcomeMessage(outcome), text);
        distinct.insert(UploadOutcomeMessage(outcome));
    }
    EXPECT_EQ(distinct.size(), std::size(cases));
}

// A box that says the table was written has no icon; every other outcome is a warning.
TEST(UploadOutcomeIcon, WarnsOfEveryOutcomeThatWroteNothingWhole) {
    // The outcomes are listed by hand, so a new one is only covered once it gets a row here and in
    // the table of texts above.
    const std::pair<UploadOutcome, PromptIcon> cases[] = {
        {UploadOutcome::NewMapActivated, PromptIcon::None},
        {UploadOutcome::StandardMapRestored, PromptIcon::None},
        {UploadOutcome::FnLayerRestored, PromptIcon::None},
        {UploadOutcome::KeyboardNotFound, PromptIcon::Warning},
        {UploadOutcome::AccessDenied, PromptIcon::Warning},
        {UploadOutcome::WriteOpenFailed, PromptIcon::Warning},
        {UploadOutcome::WriteFailed, PromptIcon::Warning},
        {UploadOutcome::Busy, PromptIcon::Warning},
    };
    for (const auto& [outcome, icon] : cases) {
        // The message is printed on failure to show which outcome had the wrong icon.
        EXPECT_EQ(UploadOutcomeIcon(outcome), icon) << UploadOutcomeMessage(outcome);
    }
}

}  // namespace
