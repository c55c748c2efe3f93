/*
 * Runs quillo's commands against simulated keyboards and compares the exit code, stdout, stderr
 * and the log of received tables with expected text. Tests go in process through RunQuillo, unless
 * they are about running without a display or about raw bytes in file names, which need the built
 * program. The golden report lines serve two purposes: the reports command must print them as they
 * are, and TableLine turns them into the log line that a write of the same layer must leave.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "cli/command_line.h"
#include "cli_test_support.h"
#include "session/id_field.h"
#include "session/keyboard_status_tracker.h"
#include "support/utf8.h"
#include "tests/scoped_variable.h"

namespace {

using Strings = std::vector<std::string>;

// Worked out by hand from the report layout (command 0x68, offset, length 56,
// checksum over the header plus the table bytes twice) and the factory grids;
// the mapped tables take Caps (57) at Ctrl (slot 5) and keypad 7 (95) at
// keypad 9 (slot 154), and in the Fn layer F9's code 181 at Pause (slot 128).
const Strings FactoryStdReports{
    "00680000003800100029352b39a1a00000001e14f91da300003a1ff8fa1ba200003b2008fb060000003c211509190000003d22170a052c00003e231c0b11000000",
    "00680038003800a2003f24180d1000000040250c0e36a600004126120f370000004227133338650000432d2f3400000000442e303200a40000452a3128a5af0000",
    "00680070003800de0046494c0000500000474a4d0052510000484b4e00004f000000535f5c596200000054605d5a0000000055615e5b6300000056570000580000",
};
// Apart from the checksum in the eighth byte, the headers equal those of the std layer: table
// offsets 0, 56 (0x38) and 112 (0x70), each with length 56, which makes a table of 168 bytes.
const Strings FactoryFnReports{
    "006800000038003e00d235649798a0000000dc14f91dd10000c8ddf8fa1ba20000c0def7fb06000000c7df159319000000c9e0170a05920000b1231c0b11000000",
    "00680038003800e000b024189410000000b3250c9536a60000b226120f37000000b527133338650000ba2d2f3400000000b92e303200a40000ae2a312899af0000",
    "00680070003800620046d3ea0000d6000047d04d00d4d50000484b4e0000d7000000535f5c596200000054605d5a0000000055615e5b6300000056570000580000",
};
// Two bytes differ from the factory table, and so do the checksums of their reports. Slot 5 goes
// from a0 to 39, which is 103 less and, counted twice, 206 less; modulo 256 the checksum rises by
// 50, from 10 to 42 in hexadecimal. Slot 154 is byte 42 of the third report's table part (154 -
// 112, counted from 0): 61 becomes 5f, and de drops by 4 to da. The second report is the factory
// one.
const Strings MappedStdReports{
    "00680000003800420029352b39a1390000001e14f91da300003a1ff8fa1ba200003b2008fb060000003c211509190000003d22170a052c00003e231c0b11000000",
    "00680038003800a2003f24180d1000000040250c0e36a600004126120f370000004227133338650000432d2f3400000000442e303200a40000452a3128a5af0000",
    "00680070003800da0046494c0000500000474a4d0052510000484b4e00004f000000535f5c596200000054605d5a00000000555f5e5b6300000056570000580000",
};
// Slot 128 is byte 16 of the third report's table part, counted from 0. It goes from 48 to b5,
// which is 109 more, so the checksum gains 218 and 62 becomes 3c modulo 256. The map's std entries
// leave no trace here, and the first two reports are the factory ones.
const Strings MappedFnReports{
    "006800000038003e00d235649798a0000000dc14f91dd10000c8ddf8fa1ba20000c0def7fb06000000c7df159319000000c9e0170a05920000b1231c0b11000000",
    "00680038003800e000b024189410000000b3250c9536a60000b226120f37000000b527133338650000ba2d2f3400000000b92e303200a40000ae2a312899af0000",
    "006800700038003c0046d3ea0000d6000047d04d00d4d50000b54b4e0000d7000000535f5c596200000054605d5a0000000055615e5b6300000056570000580000",
};

// An entry names first the key that changes and then the key whose function it takes, so Ctrl
// gives what Caps gave. With entries for both layers in one file, a command that picked the wrong
// section would show up by its table.
constexpr const char* ExampleMap =
    R"({"format": "quillo-keymap", "version": 1, "std": {"Ctrl": "Caps", "PAD9": "PAD7"}, "fn": {"Pause": "F9"}})";

// The log line of the table the three reports carry: their bytes 9 to 64.
std::string TableLine(const Strings& reports) {
    // The nine bytes in front of the table take 18 hexadecimal digits. A report line of 130 digits
    // leaves 112, so the log line carries 336 digits after its prefix.
    std::string line = "table: ";
    for (const std::string& report : reports) line += report.substr(18);
    return line;
}

QStringList Args(std::initializer_list<std::string> args) {
    QStringList list;
    for (const std::string& arg : args) list.append(QString::fromStdString(arg));
    return list;
}

struct ReportsCase {
    const char* Name;
    std::vector<std::string> Args;  // "MAP" stands for the example map file
    Strings Expected;
};

class ReportsGolden : public testing::TestWithParam<ReportsCase> {};

TEST_P(ReportsGolden, PrintsExactlyThreeLinesOfTheLayersTable) {
    ScratchFolder folder;
    const std::string map = folder.Write("map.json", ExampleMap);
    QStringList args{QStringLiteral("reports")};
    // MAP is replaced here and not in the list of cases, because the path of the scratch folder is
    // known only while the test runs.
    for (const std::string& arg : GetParam().Args) args.append(QString::fromStdString(arg == "MAP" ? map : arg));
    const CommandRun run = RunQuillo(args);
    EXPECT_EQ(run.Exit, ExitSuccess);
    EXPECT_EQ(Lines(run.Out), GetParam().Expected);
    // Lines gives the same result with or without the last line end, so that one is checked apart.
    EXPECT_EQ(run.Out.back(), '\n');
    EXPECT_EQ(run.Err, "");
    // 130 digits are 65 bytes: the leading zero byte and the 64 bytes of the feature report.
    for (const std::string& line : Lines(run.Out)) EXPECT_EQ(line.size(), 130u);
}

// Factory and FactoryStd expect the same lines because std is the layer taken when none is named.
// The last row matters for its empty stderr: --simulate without a file logs arriving tables there,
// so silence shows that the reports command sends none.
INSTANTIATE_TEST_SUITE_P(
    Layers, ReportsGolden,
    testing::Values(ReportsCase{"Factory", {}, FactoryStdReports},
                    ReportsCase{"FactoryStd", {"--layer", "std"}, FactoryStdReports},
                    ReportsCase{"FactoryFn", {"--layer=fn"}, FactoryFnReports},
                    ReportsCase{"MappedStd", {"--map", "MAP"}, MappedStdReports},
                    ReportsCase{"MappedFn", {"--layer", "fn", "--map", "MAP"}, MappedFnReports},
                    ReportsCase{"SimulateChangesNothing", {"--simulate", "--map", "MAP"}, MappedStdReports}),
    [](const testing::TestParamInfo<ReportsCase>& info) { return std::string(info.param.Name); });

struct WriteCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Table;  // the one table the keyboard must receive
    std::string Said;   // on stdout
};

class WriteOverSimulation : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteOverSimulation, LogsTheTableTheKeyboardReceived) {
    ScratchFolder folder;
    const std::string map = folder.Write("map.json", ExampleMap);
    const std::string log = folder.File("tables.log");
    // The temporary stream closes at the end of this statement, so the line is in the file before
    // the command opens it. Comparing the whole log afterwards catches a truncated file as well as
    // a table written twice.
    std::ofstream(log) << "earlier line\n";  // the log is appended to
    QStringList args;
    for (const std::string& arg : GetParam().Args) args.append(QString::fromStdString(arg == "MAP" ? map : arg));
    args.append(QString::fromStdString("--simulate=" + log));
    const CommandRun run = RunQuillo(args);
    EXPECT_EQ(run.Exit, ExitSuccess) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out, GetParam().Said);
    EXPECT_EQ(Lines(ReadFile(log)), (Strings{"earlier line", GetParam().Table}));
}

// The last row spells the vendor id in lower case and without its leading zero. c45 has to be read
// as 0C45, or the simulated keyboard, which carries 0C45:7908, would not be found and nothing
// would be written. ApplyStd names no layer and must still write the std table.
INSTANTIATE_TEST_SUITE_P(
    Commands, WriteOverSimulation,
    // clang-format off
    testing::Values(
        WriteCase{"ApplyStd", {"apply", "MAP"}, TableLine(MappedStdReports),
                  "Wrote the std layer into the keyboard at /dev/hidraw-sim-quillo (simulated-usb-0:1).\n"},
        WriteCase{"ApplyFn", {"apply", "--layer", "fn", "MAP"}, TableLine(MappedFnReports),
                  "Wrote the fn layer into the keyboard at /dev/hidraw-sim-quillo (simulated-usb-0:1).\n"},
        WriteCase{"Restore", {"restore"}, TableLine(FactoryStdReports),
                  "Wrote the factory standard layer into the keyboard at /dev/hidraw-sim-quillo (simulated-usb-0:1).\n"},
        WriteCase{"OtherIdsSpelledAsTheHiddenFieldsTakeThem", {"restore", "--vid", "c45", "--pid", "7908"},
                  TableLine(FactoryStdReports),
                  "Wrote the factory standard layer into the keyboard at /dev/hidraw-sim-quillo (simulated-usb-0:1).\n"}),
    // clang-format on
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.Name); });

// The comparison is exact: stderr holds this one line and nothing else.
TEST(SimulateLog, WithoutAFileTheTablesGoToStderr) {
    const CommandRun run = RunQuillo(Args({"restore", "--simulate"}));
    EXPECT_EQ(run.Exit, ExitSuccess);
    EXPECT_EQ(run.Err, TableLine(FactoryStdReports) + "\n");
}

// One fault and how a command must end under it. Setup may be left empty; the keyboard then has no
// fault and the arguments alone cause the failure, as in OtherIdsFindNothing. TablesLogged counts
// lines in the log and is 0 unless a row says otherwise.
struct FailureCase {
    const char* Name;
    std::vector<std::string> Args;
    std::function<void(SimulatedKeyboard&)> Setup;
    int Exit;
    std::string ErrStart;  // what stderr begins with
    std::string ErrHas;    // and what it also says
    int TablesLogged = 0;
};

class DeviceFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(DeviceFailure, EndsWithItsExitCodeAndMessage) {
    ScratchFolder folder;
    const std::string map = folder.Write("map.json", ExampleMap);
    const std::string log = folder.File("tables.log");
    QStringList args;
    for (const std::string& arg : GetParam().Args) args.append(QString::fromStdString(arg == "MAP" ? map : arg));
    args.append(QString::fromStdString("--simulate=" + log));
    const CommandRun run = RunQuillo(args, GetParam().Setup);
    EXPECT_EQ(run.Exit, GetParam().Exit);
    // Searching backwards from position 0 can match only at the front, which makes this a test for
    // a prefix. The same form is used further down.
    EXPECT_EQ(run.Err.rfind(GetParam().ErrStart, 0), 0u) << run.Err;
    EXPECT_NE(run.Err.find(GetParam().ErrHas), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "");
    // A partly written table must leave no line: the rows whose second report is refused still
    // expect 0, although the first report went through.
    EXPECT_EQ(Lines(ReadFile(log)).size(), static_cast<std::size_t>(GetParam().TablesLogged));
}

// The counts show that sending goes on after a refusal. When report 2 alone fails, report 3 still
// goes out and 1 of 3 failed. When the keyboard is gone after one write, reports 2 and 3 both
// fail, which makes 2 of 3, yet the message names report 2, the first one refused.
INSTANTIATE_TEST_SUITE_P(
    Faults, DeviceFailure,
    testing::Values(
        // clang-format off
        FailureCase{"ApplyNoKeyboard", {"apply", "MAP"}, [](SimulatedKeyboard& k) { k.Unplug(); }, ExitNoKeyboard,
                    "quillo: no keyboard with the ids 0C45:7908 was found.", "quillo list"},
        FailureCase{"RestoreNoKeyboard", {"restore"}, [](SimulatedKeyboard& k) { k.Unplug(); }, ExitNoKeyboard,
                    "quillo: no keyboard with the ids 0C45:7908 was found.", "Plug it in"},
        FailureCase{"OtherIdsFindNothing", {"apply", "MAP", "--pid", "1"}, {}, ExitNoKeyboard,
                    "quillo: no keyboard with the ids 0C45:0001 was found.", ""},
        FailureCase{"ApplyPermissionDenied", {"apply", "MAP"},
                    [](SimulatedKeyboard& k) { k.Fail(SimStep::WriteOpenAccess); }, ExitPermission,
                    "quillo: permission denied: this user may not write to the keyboard at /dev/hidraw-sim-quillo.",
                    "70-quillo.rules"},
        FailureCase{"RestorePermissionDenied", {"restore"},
                    [](SimulatedKeyboard& k) { k.Fail(SimStep::WriteOpenAccess); }, ExitPermission,
                    "quillo: permission denied", "udevadm control --reload-rules && sudo udevadm trigger"},
        FailureCase{"OpenBusy", {"apply", "MAP"}, [](SimulatedKeyboard& k) { k.Fail(SimStep::WriteOpen); },
                    ExitOpenFailed, "quillo: the keyboard at /dev/hidraw-sim-quillo could not be opened for writing",
                    "Nothing was written"},
        FailureCase{"SecondReportRefused", {"apply", "MAP"},
                    [](SimulatedKeyboard& k) { k.Fail(SimStep::FeatureWrite, 2); }, ExitReportRefused,
                    "quillo: the keyboard at /dev/hidraw-sim-quillo refused report 2 of 3", "1 of 3 reports failed"},
        FailureCase{"UnpluggedMidway", {"restore"}, [](SimulatedKeyboard& k) { k.Fail(SimStep::GoneAfterWrites, 1); },
                    ExitReportRefused, "quillo: the keyboard at /dev/hidraw-sim-quillo refused report 2 of 3",
                    "2 of 3 reports failed"},
        FailureCase{"ListNoKeyboard", {"list"}, [](SimulatedKeyboard& k) { k.Unplug(); }, ExitNoKeyboard,
                    "quillo: no HID interface with the ids 0C45:7908 was found.", "--vid and --pid"},
        FailureCase{"ListUnavailable", {"list"}, [](SimulatedKeyboard& k) { k.Fail(SimStep::List); }, ExitNoKeyboard,
                    "quillo: the HID devices could not be listed", "hidraw"}),
    // clang-format on
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.Name); });

// What list says of the interface the reports go to, by its descriptor.
const std::string TakesTheReports = "  takes the reports (feature report, 64 bytes, no report id)";

TEST(ListCommand, ShowsEachInterfaceWithTheIdsAndWhetherItIsWritable) {
    // Puts two more interfaces around the simulated keyboard's own. The earlier one has other ids,
    // so a listing by the default ids must leave it out. The later one shares the node and the
    // place but has usage page 0xff00, so it must appear under the same keyboard heading, without
    // the note that it takes the reports.
    const auto two_collections = [](SimulatedKeyboard& k) {
        k.AddInterfaceBefore({"/dev/hidraw0", {0x046D, 0xC52B}, 0x0001});
        k.AddInterfaceAfter({"/dev/hidraw-sim-quillo", {0x0C45, 0x7908}, 0xFF00, std::nullopt, SimulatedKeyboard::KeyboardPlace});
    };
    CommandRun run = RunQuillo(Args({"list", "--simulate"}), two_collections);
    EXPECT_EQ(run.Exit, ExitSuccess);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(Lines(run.Out), (Strings{"keyboard simulated-usb-0:1",
                                       "  /dev/hidraw-sim-quillo  usage page 0x0001  writable" + TakesTheReports,
                                       "  /dev/hidraw-sim-quillo  usage page 0xff00  writable"}));

    // Without write access the listing itself still succeeds, so the exit code stays ExitSuccess.
    // The reason stands on the interface's own line, and the remedy follows after a blank line.
    run = RunQuillo(Args({"list", "--simulate"}), [](SimulatedKeyboard& k) { k.Fail(SimStep::WriteOpenAccess); });
    EXPECT_EQ(run.Exit, ExitSuccess);
    EXPECT_EQ(Lines(run.Out),
              (Strings{"keyboard simulated-usb-0:1",
                       "  /dev/hidraw-sim-quillo  usage page 0x0001  not writable: simulated: Permission denied" +
                           TakesTheReports,
                       "",
                       "To let this user write to the keyboard:",
                       "Install the udev rule 70-quillo.rules (packaging/70-quillo.rules in the source; the package "
                       "puts it",
                       "in /usr/lib/udev/rules.d), then replug the keyboard or run:",
                       "  sudo udevadm control --reload-rules && sudo udevadm trigger"}));

    // Asked for by its ids, the interface added in front becomes the one match. The spelling 46d
    // beside C52B also shows that letter case and a missing leading zero make no difference.
    run = RunQuillo(Args({"list", "--simulate", "--vid", "46d", "--pid", "C52B"}), two_collections);
    // An interface without a readable descriptor takes the reports only as the first match.
    // Nor can the platform tell its place: the node names the keyboard.
    EXPECT_EQ(Lines(run.Out), (Strings{"keyboard /dev/hidraw0",
                                       "  /dev/hidraw0  usage page 0x0001  writable  takes the reports (first match: no "
                                       "interface declares a feature report of 64 bytes without a report id)"}));
}

// `quillo list` and the window's status line read one situation alike.
TEST(ListCommand, AgreesWithTheStatusLine) {
    // Setup is applied to two separate keyboards, one watched by the tracker and one made inside
    // RunQuillo, so both sides meet the same fault independently. State is what the tracker must
    // answer and Verdict the words list must use for it. FixShown is true just for the missing
    // permission: the udev rule is no remedy for an input/output error.
    struct Case {
        const char* Name;
        std::function<void(SimulatedKeyboard&)> Setup;
        KeyboardState State;
        std::string Verdict;  // what list says after the usage page
        bool FixShown;
    };
    const Case cases[] = {
        {"writable", [](SimulatedKeyboard&) {}, KeyboardState::Writable, "writable", false},
        {"permission missing", [](SimulatedKeyboard& k) { k.Fail(SimStep::WriteOpenAccess); },
         KeyboardState::NoPermission, "not writable: simulated: Permission denied", true},
        {"probe fails otherwise", [](SimulatedKeyboard& k) { k.Fail(SimStep::AccessProbe); }, KeyboardState::OpenFailed,
         "not writable: simulated: Input/output error", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SimulatedKeyboard keyboard(false);
        // The fault has to be in place before Refresh, after which Status is read.
        c.Setup(keyboard);
        KeyboardStatusTracker tracker(keyboard, 0x0C45, 0x7908);
        tracker.Refresh();
        EXPECT_EQ(tracker.Status().State, c.State);

        const CommandRun run = RunQuillo(Args({"list", "--simulate"}), c.Setup);
        EXPECT_EQ(run.Exit, ExitSuccess);
        const Strings lines = Lines(run.Out);
        // This ends the test when lines are missing, because the checks below index into the list.
        ASSERT_GE(lines.size(), 2u);
        // The place and the path come from the tracker and not from literals, so any difference
        // between the two views fails here.
        EXPECT_EQ(lines[0], "keyboard " + tracker.Status().Keyboard);
        EXPECT_EQ(lines[1], "  " + tracker.Status().Path + "  usage page 0x0001  " + c.Verdict + TakesTheReports);
        EXPECT_EQ(run.Out.find("To let this user write to the keyboard:") != std::string::npos, c.FixShown);
    }
}

// The texts fail at different points: the JSON syntax, the version, a target key that may not
// change, and a source key without an Fn function. In the last two a good entry stands before the
// bad one, which shows that a map is refused as a whole and not applied up to its first mistake.
TEST(MalformedMap, ApplyRefusesItWholeAndWritesNothing) {
    struct Case {
        std::string Text;
        std::string Said;  // after "quillo: <file>: "
    };
    // The first text has 27 characters, so the end of the file is met in column 28, counted from
    // 1.
    const std::vector<Case> cases{
        {"{\"format\": \"quillo-keymap\",",
         "not a valid JSON file (line 1, column 28: expected a key in double "
         "quotes, found the end of the file)"},
        {R"({"format": "quillo-keymap", "version": 2})", "version: version \"2\" is not supported"},
        {R"({"format": "quillo-keymap", "version": 1, "std": {"Ctrl": "Caps", "Fn": "A"}})",
         "std[\"Fn\"]: the Fn key cannot be remapped"},
        {R"({"format": "quillo-keymap", "version": 1, "fn": {"Pause": "F9", "A": "Q"}})",
         "fn[\"A\"]: the source key \"Q\" has no Fn function to give"},
    };
    ScratchFolder folder;
    const std::string log = folder.File("tables.log");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const std::string map = folder.Write("bad.json", c.Text);
        const CommandRun run = RunQuillo(Args({"apply", map, "--simulate=" + log}));
        EXPECT_EQ(run.Exit, ExitBadFile);
        EXPECT_EQ(run.Err.rfind("quillo: " + map + ": " + c.Said, 0), 0u) << run.Err;
        EXPECT_NE(run.Err.find("Nothing was applied"), std::string::npos);
        EXPECT_EQ(run.Out, "");
        // The reports command writes to no keyboard, but it must refuse the same map before it
        // prints a single line.
        const CommandRun reports = RunQuillo(Args({"reports", "--map", map}));
        EXPECT_EQ(reports.Exit, ExitBadFile);
        EXPECT_EQ(reports.Out, "");
    }
    // The cases share one log, so this look after the loop covers each apply above.
    EXPECT_EQ(ReadFile(log), "") << "no table reached the keyboard";
}

struct UsageCase {
    std::vector<std::string> Args;
    std::string Said;  // the first line on stderr
};

TEST(Usage, MistakesEndWithExitCodeTwoAndAHint) {
    // The rows cover missing and surplus arguments, bad values, repeated options, and options that
    // exist but belong to other commands: --map is known, yet list refuses it in other words than
    // it uses for the unknown --colour. In 0x12345 the prefix does not count towards the four
    // digits allowed; the five digits after it are what is too long.
    const std::vector<UsageCase> cases{
        {{}, "quillo: no command given"},
        {{"frobnicate"}, "quillo: unknown command \"frobnicate\""},
        {{"list", "--colour"}, "quillo: Unknown option 'colour'."},
        {{"apply"}, "quillo: apply needs FILE or --last"},
        {{"apply", "a.json", "b.json"}, "quillo: apply: unexpected argument \"b.json\""},
        {{"restore", "now"}, "quillo: restore: unexpected argument \"now\""},
        {{"reports", "--layer", "Std"}, "quillo: --layer takes std or fn, not \"Std\""},
        {{"reports", "--layer"}, "quillo: Missing value after '--layer'."},
        {{"reports", "--layer", "fn", "--layer", "std"}, "quillo: --layer is given more than once"},
        {{"list", "--vid", "12345"},
         "quillo: invalid vendor id \"12345\": give one to four hexadecimal digits, optionally after 0x, e.g. 0C45"},
        {{"list", "--vid", "0x12345"},
         "quillo: invalid vendor id \"0x12345\": give one to four hexadecimal digits, optionally after 0x, e.g. "
         "0C45"},
        {{"restore", "--pid", "G1"},
         "quillo: invalid product id \"G1\": give one to four hexadecimal digits, optionally after 0x, e.g. 0C45"},
        {{"list", "--map", "m.json"}, "quillo: list takes no --map"},
        {{"restore", "--layer", "fn"}, "quillo: restore takes no --layer"},
        {{"reports", "--vid", "c45"}, "quillo: reports takes no --vid"},
        {{"list", "--simulate="}, "quillo: --simulate= needs a file name after the '='"},
        {{"restore", "--simulate=a.log", "--simulate=b.log"}, "quillo: --simulate is given more than once"},
        {{"apply", "--last", "a.json"},
         "quillo: apply: unexpected argument \"a.json\" (--last takes the place of the file)"},
        {{"restore", "--last"}, "quillo: restore takes no --last"},
        {{"last", "--map", "m.json"}, "quillo: last takes no --map"},
        {{"last", "now"}, "quillo: last: unexpected argument \"now\""},
        {{"last", "--layer", "both"}, "quillo: --layer takes std or fn, not \"both\""},
        {{"--version", "extra"}, "quillo: --version: unexpected argument \"extra\""},
        {{"--help", "extra"}, "quillo: --help: unexpected argument \"extra\""},
        {{"list", "--help", "extra"}, "quillo: --help: unexpected argument \"extra\""},
        {{"--version", "--layer", "std"}, "quillo: --version takes no other option"},
        {{"apply", "--last", "--last"}, "quillo: --last is given more than once"},
        {{"restore", "--no-record", "--no-record"}, "quillo: --no-record is given more than once"},
        {{"apply", ""}, "quillo: apply: the FILE given is empty; give a file name"},
        {{"export", ""}, "quillo: export: the OUT given is empty; give a file name"},
    };
    for (const UsageCase& c : cases) {
        QStringList args;
        for (const std::string& arg : c.Args) args.append(QString::fromStdString(arg));
        // No setup is given, and without --simulate the keyboard is unplugged. A command that
        // looked for the keyboard before it checked its arguments would therefore report a missing
        // keyboard in place of the mistake.
        const CommandRun run = RunQuillo(args);
        SCOPED_TRACE(args.join(' ').toStdString());
        EXPECT_EQ(run.Exit, ExitUsage);
        EXPECT_EQ(Lines(run.Err), (Strings{c.Said, "Try 'quillo --help' for the commands and options."}));
        EXPECT_EQ(run.Out, "");
    }
}

// What an argument was read as is seen through the message about a missing keyboard, which repeats
// the ids with four digits each: the text 1 must show as 0C45:0001, and 0xc45 as 0C45:0C45.
TEST(IdArguments, OneToFourHexDigitsWithAnOptionalPrefix) {
    struct Case {
        std::string Text;
        std::optional<std::uint32_t> Value;  // none: refused
    };
    // The refused rows are near misses: a sign, a space at either end, a prefix without digits, a
    // prefix doubled or cut short, one digit too many. The row made of bytes above 0x7f is not
    // ASCII and must be refused too, not taken for a digit.
    const std::vector<Case> cases{
        // clang-format off
        {"7908", 0x7908},  {"1", 0x1},         {"0", 0x0},         {"0x1", 0x1},        {"0X7908", 0x7908},
        {"0xc45", 0xC45},  {"0x0C45", 0xC45},  {"fFfF", 0xFFFF},   {"0000", 0x0},
        {"", std::nullopt},       {"-1", std::nullopt},      {"+1", std::nullopt},     {"c45g", std::nullopt},
        {" c45", std::nullopt},   {"c45 ", std::nullopt},    {"0x", std::nullopt},     {"0X", std::nullopt},
        {"12345", std::nullopt},  {"0x12345", std::nullopt}, {"x1", std::nullopt},     {"0x-1", std::nullopt},
        {"0xx1", std::nullopt},   {"G1", std::nullopt},      {"\xef\xbc\x91", std::nullopt},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("--pid \"" + c.Text + "\"");
        // The message of an unplugged keyboard tells which id was taken.
        const CommandRun run =
            RunQuillo(Args({"restore", "--simulate", "--pid", c.Text}), [](SimulatedKeyboard& k) { k.Unplug(); });
        // The exit code tells the two outcomes apart: ExitNoKeyboard means that the id was
        // accepted and the search found nothing, ExitUsage that the text was refused as an id.
        if (c.Value) {
            EXPECT_EQ(run.Exit, ExitNoKeyboard) << run.Err;
            // at(0) throws if stderr is empty, where plain indexing would read past the end; a
            // failed expectation above does not stop the test.
            EXPECT_EQ(Lines(run.Err).at(0).rfind("quillo: no keyboard with the ids 0C45:" + FormatHex4(*c.Value) +
                                                     " was found.",
                                                 0),
                      0u)
                << run.Err;
        } else {
            EXPECT_EQ(run.Exit, ExitUsage);
            // The text is expected as QuoteForMessage writes it, so non-ASCII bytes appear in the
            // message as escapes.
            EXPECT_EQ(Lines(run.Err),
                      (Strings{"quillo: invalid product id " + QuoteForMessage(c.Text) +
                                   ": give one to four hexadecimal digits, optionally after 0x, e.g. 0C45",
                               "Try 'quillo --help' for the commands and options."}));
        }
    }
}

// Two demands meet here. A command that sends no table must leave no new log file behind, yet a
// log that cannot be opened must end the command with ExitOutputFailed.
TEST(SimulateLog, IsMadeOnlyWhenATableArrivesAndRefusedEarlyWhenItCannotBe) {
    struct Case {
        const char* Name;
        std::vector<std::string> Args;  // "MAP" a good map, "BAD" a refused one
        std::string Log;                // in the test's folder
        bool NoKeyboard;
        int Exit;
        std::string ErrStart;
        bool LogMade;
    };
    // For AFolder, LogMade is true because the log's path is a folder that exists already, not
    // because a log was made. The system's reasons come from strerror, so the expected text
    // follows the C library of the machine the test runs on.
    const std::vector<Case> cases{
        {"RefusedMap", {"apply", "BAD"}, "new.log", false, ExitBadFile, "quillo: ", false},
        {"NoKeyboard", {"restore"}, "new.log", true, ExitNoKeyboard, "quillo: no keyboard", false},
        {"ListLogsNothing", {"list"}, "new.log", false, ExitSuccess, "", false},
        {"Applied", {"apply", "MAP"}, "new.log", false, ExitSuccess, "", true},
        // clang-format off
        {"MissingFolder", {"restore"}, "missing/new.log", false, ExitOutputFailed,
         "quillo: the log file FOLDER/missing/new.log cannot be opened for writing: " +
             std::string(std::strerror(ENOENT)),
         false},
        {"AFolder", {"apply", "MAP"}, "", false, ExitOutputFailed,
         "quillo: the log file FOLDER/ cannot be opened for writing: " + std::string(std::strerror(EISDIR)), true},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh folder for each case: several use the name new.log, and a file left behind by
        // one would decide LogMade for another.
        ScratchFolder folder;
        const std::string log = folder.File(c.Log);
        QStringList args;
        for (const std::string& arg : c.Args) {
            if (arg == "MAP") {
                args.append(QString::fromStdString(folder.Write("map.json", ExampleMap)));
            } else if (arg == "BAD") {
                args.append(QString::fromStdString(folder.Write("bad.json", "{\"format\": ")));
            } else {
                args.append(QString::fromStdString(arg));
            }
        }
        args.append(QString::fromStdString("--simulate=" + log));
        const CommandRun run = RunQuillo(args, [&c](SimulatedKeyboard& k) {
            if (c.NoKeyboard) k.Unplug();
        });
        EXPECT_EQ(run.Exit, c.Exit) << run.Err;
        std::string said = c.ErrStart;
        // The word FOLDER, six characters long, stands for a path that did not exist yet when the
        // table of cases was built.
        if (const std::size_t at = said.find("FOLDER"); at != std::string::npos) {
            said.replace(at, 6, folder.Path().string());
        }
        EXPECT_EQ(run.Err.rfind(said, 0), 0u) << run.Err;
        // Checked after the command has ended, so a log that was made early and left empty would
        // also count as made.
        EXPECT_EQ(std::filesystem::exists(log), c.LogMade);
    }
}

TEST(Usage, HelpAndVersion) {
    CommandRun run = RunQuillo(Args({"--version"}));
    EXPECT_EQ(run.Exit, ExitSuccess);
    EXPECT_EQ(run.Out, "quillo 1.0\n");
    run = RunQuillo(Args({"--help"}));
    EXPECT_EQ(run.Exit, ExitSuccess);
    // A few pieces stand for the whole help text, so rewording its other parts leaves the test
    // passing.
    for (const char* part : {"Usage: quillo", "  apply FILE", "--simulate[=LOG]",
                             "Exit codes:", "  5  permission denied", "  7  the keyboard refused a report"}) {
        EXPECT_NE(run.Out.find(part), std::string::npos) << part;
    }
    // Help asked for after a command is the general help, word for word.
    EXPECT_EQ(RunQuillo(Args({"list", "-h"})).Out, run.Out);
}

// The installed program itself, run without any display.
TEST(Program, CommandsRunWithoutADisplay) {
    ScratchFolder folder;
    const std::string map = folder.Write("map.json", ExampleMap);
    const std::string log = folder.File("tables.log");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM has to go as well: with offscreen in it, Qt starts without a display, and
    // the last case would open a window instead of ending with ExitNoDisplay.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));

    struct Case {
        Strings Args;
        int Exit;
        Strings Out;
    };
    // --simulate alone asks for the window, so it is the one case here that needs a display. The
    // others must do their work, or fail for a reason of their own, such as the missing map.
    const std::vector<Case> cases{
        {{"reports", "--layer", "fn", "--map", map}, ExitSuccess, MappedFnReports},
        {{"apply", map, "--simulate=" + log},
         ExitSuccess,
         {"Wrote the std layer into the keyboard at /dev/hidraw-sim-quillo (simulated-usb-0:1)."}},
        {{"--version"}, ExitSuccess, {"quillo 1.0"}},
        {{"apply", folder.File("missing.json"), "--simulate"}, ExitBadFile, {}},
        {{"remap"}, ExitUsage, {}},
        {{"--simulate"}, ExitNoDisplay, {}},
    };
    for (const Case& c : cases) {
        QProcess process;
        process.setProcessEnvironment(environment);
        QStringList args;
        for (const std::string& arg : c.Args) args.append(QString::fromStdString(arg));
        SCOPED_TRACE(args.join(' ').toStdString());
        process.start(QStringLiteral(QUILLO_BINARY), args);
        // Stops the test when the program hangs for 30 seconds, because an exit code read before
        // the program's end means nothing.
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.Exit) << process.readAllStandardError().toStdString();
        EXPECT_EQ(Lines(process.readAllStandardOutput().toStdString()), c.Out);
    }
    // One case names this log, and it gives no layer, so the std table of the map must be there,
    // once.
    EXPECT_EQ(Lines(ReadFile(log)), (Strings{TableLine(MappedStdReports)}));
}

// A write lock that cannot be had refuses the write and says why, on both
// writing commands; it is never skipped.
TEST(WriteLockFailure, ApplyAndRestoreExitSixWithTheReasonAndWriteNothing) {
    ScratchFolder folder;
    // The planted link bears the name that the lock folder takes under TMPDIR: quillo- and the
    // user's number, so quillo-1000 for user 1000. It leads to a folder the test itself made, yet
    // the link must be refused, and the message must show the link's name and not its target.
    const std::string lock_folder = folder.File("quillo-" + std::to_string(getuid()));
    ASSERT_EQ(symlink(folder.Path().c_str(), lock_folder.c_str()), 0);
    // RunQuillo works in this process, so the command reads these variables straight from the
    // test's environment. XDG_RUNTIME_DIR has to be out of the way for the lock folder to be
    // sought under TMPDIR. Both objects have names so that they last until the test ends.
    const ScopedVariable no_runtime("XDG_RUNTIME_DIR", nullptr);
    const ScopedVariable tmp("TMPDIR", folder.Path().string());
    const std::string map = folder.Write("map.json", ExampleMap);
    const std::string log = folder.File("tables.log");
    for (const Strings& args : {Strings{"apply", map, "--simulate=" + log}, Strings{"restore", "--simulate=" + log}}) {
        SCOPED_TRACE(args.front());
        QStringList list;
        for (const std::string& arg : args) list.append(QString::fromStdString(arg));
        const CommandRun run = RunQuillo(list);
        EXPECT_EQ(run.Exit, ExitOpenFailed);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find("could not be opened for writing: the folder " + lock_folder +
                               " for the write lock is not a private folder of this user"),
                  std::string::npos)
            << run.Err;
        EXPECT_NE(run.Err.find("Nothing was written."), std::string::npos) << run.Err;
        // Each of the two commands was given this log, and a table sent in spite of the missing
        // lock would have created it.
        EXPECT_FALSE(std::filesystem::exists(log));
    }
}

// File names are bytes: one that is not UTF-8 reaches the file system as
// given, in every place a command takes a file.
TEST(FileArguments, ANameThatIsNotUtf8IsKeptByteForByte) {
    ScratchFolder folder;
    const std::string plain_map =
        folder.Write("plain.json", R"({"format": "quillo-keymap", "version": 1, "std": {"Ctrl": "Caps"}})");
    // The bytes ff and fe occur nowhere in UTF-8, so a trip through QString would lose them;
    // RunProgramWithBytes hands them on unchanged. When editing such literals, keep the character
    // after a hex escape from being a hex digit, or the escape takes it in.
    const std::string map = folder.Write("map\xff\xfe.json", ReadFile(plain_map));
    const std::string log = folder.File("tables\xff.log");
    const std::string picture = folder.File("pic\xff.svg");

    const ProgramRun plain = RunProgramWithBytes({"reports", "--map", plain_map});
    // This stops the test on failure, because plain.Out is the yardstick for the two comparisons
    // that follow: the odd file name must change nothing in what is printed.
    ASSERT_EQ(plain.Exit, ExitSuccess) << plain.Err;
    const ProgramRun reports = RunProgramWithBytes({"reports", "--map", map});
    EXPECT_EQ(reports.Exit, ExitSuccess) << reports.Err;
    EXPECT_EQ(reports.Out, plain.Out);
    // The same file once more with option and value in one word, where the name has to be cut out
    // of the argument without harm to its bytes.
    const ProgramRun reports_joined = RunProgramWithBytes({"reports", "--map=" + map});
    EXPECT_EQ(reports_joined.Exit, ExitSuccess) << reports_joined.Err;
    EXPECT_EQ(reports_joined.Out, plain.Out);

    // One call carries two such names, the map as an argument of its own and the log inside an
    // option.
    const ProgramRun apply = RunProgramWithBytes({"apply", map, "--simulate=" + log});
    EXPECT_EQ(apply.Exit, ExitSuccess) << apply.Err;
    EXPECT_NE(ReadFile(log).find("table: "), std::string::npos);

    // The kind of picture follows the ending of the name: the .svg file must begin as XML and the
    // .png file further down with the PNG signature. The second export goes without a map.
    const ProgramRun exported = RunProgramWithBytes({"export", picture, "--map", map, "--size", "61Key"});
    EXPECT_EQ(exported.Exit, ExitSuccess) << exported.Err;
    EXPECT_TRUE(ReadFile(picture).starts_with("<?xml"));
    const std::string bare_picture = folder.File("bare\xff.png");
    const ProgramRun bare = RunProgramWithBytes({"export", bare_picture, "--size", "61Key"});
    EXPECT_EQ(bare.Exit, ExitSuccess) << bare.Err;
    EXPECT_TRUE(ReadFile(bare_picture).starts_with("\x89PNG"));

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    // A directory_iterator gives its entries in no fixed order, so they are sorted before the
    // comparison. The exact list shows more than that the files exist: a name changed on its way
    // would stand here as a wrong or an extra entry.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Strings{"bare\xff.png", "map\xff\xfe.json", "pic\xff.svg", "plain.json", "tables\xff.log"}));
}

// Messages show such a name with its odd bytes and control characters escaped.
TEST(FileArguments, ANameInAMessageShowsItsControlCharactersEscaped) {
    ScratchFolder folder;
    const std::string missing = folder.File("gone\x1b[2J\xff.json");
    const ProgramRun apply = RunProgramWithBytes({"apply", missing, "--simulate"});
    EXPECT_EQ(apply.Exit, ExitBadFile);
    EXPECT_NE(apply.Err.find(folder.File("gone\\u001B[2J\\xFF.json") + ": "), std::string::npos) << apply.Err;
    // Finding the escaped form does not rule out the raw byte elsewhere in stderr, so that is
    // looked for separately.
    EXPECT_EQ(apply.Err.find('\x1b'), std::string::npos) << apply.Err;
    // The ending .jpg makes export refuse the name, which brings the line break into a message.
    const ProgramRun exported = RunProgramWithBytes({"export", folder.File("pic\n.jpg")});
    EXPECT_EQ(exported.Exit, ExitBadFile);
    EXPECT_NE(exported.Err.find(folder.File("pic\\n.jpg") + ": "), std::string::npos) << exported.Err;
    // The folder in this path was never made, so the log cannot be opened and the message has to
    // name it, with the tab shown as a backslash and a t.
    const ProgramRun logged = RunProgramWithBytes({"restore", "--simulate=" + folder.File("no\tfolder/t.log")});
    EXPECT_EQ(logged.Exit, ExitOutputFailed);
    EXPECT_NE(logged.Err.find(folder.File("no\\tfolder/t.log")), std::string::npos) << logged.Err;
}

}  // namespace
