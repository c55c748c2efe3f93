// The built program when its output, its log or its display cannot be had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QProcess>
#include <QProcessEnvironment>

#include "cli/command_line.h"
#include "cli_test_support.h"

namespace {

// The map that stands in for "MAP" in the apply cases. It is written out for each LostOutput case,
// including those whose arguments never name it.
constexpr const char* ExampleMap = R"({"format": "quillo-keymap", "version": 1, "std": {"Ctrl": "Caps"}})";

// The system's own texts, asked for at run time because they differ between C libraries and
// locales. ENOSPC is what a write to /dev/full fails with, EBADF what a write to a closed
// descriptor fails with. The copy into a std::string matters, since a later strerror may reuse its
// buffer.
const std::string NoSpace = std::strerror(ENOSPC);
const std::string Closed = std::strerror(EBADF);

struct LostOutputCase {
    const char* Name;
    std::vector<std::string> Args;  // "MAP" and "LOG" stand for files of the test
    Stream Out;
    Stream Err;
    // Left empty where stderr is not captured, as the test then has nothing to compare it with.
    std::string Said;  // all of stderr when it is captured
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case type. Without it a failure would show the raw bytes of the struct.
void PrintTo(const LostOutputCase& c, std::ostream* os) { *os << c.Name; }

class LostOutput : public testing::TestWithParam<LostOutputCase> {};

// Turns the placeholders of a case into real paths, runs the program with the two streams the case
// asks for, and expects the same exit code whichever of stdout, stderr or log was lost.
TEST_P(LostOutput, FailsWithExitCodeEightAndSaysWhy) {
    ScratchFolder folder;
    const std::string map = folder.Write("map.json", ExampleMap);
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().Args) {
        // Whole arguments are matched, not parts of them: "--simulate=LOG" is replaced, while
        // "--simulate=/dev/full" and a bare "--simulate" go through as they stand.
        if (arg == "MAP") {
            args.push_back(map);
        } else if (arg == "--simulate=LOG") {
            args.push_back("--simulate=" + folder.File("tables.log"));
        } else {
            args.push_back(arg);
        }
    }
    const ProgramRun run = RunProgram(args, {}, GetParam().Out, GetParam().Err);
    // Checked before the exit code, which means nothing once a signal has ended the program.
    ASSERT_FALSE(run.Crashed);
    EXPECT_EQ(run.Exit, ExitOutputFailed);
    if (GetParam().Err == Stream::Captured) {
        // The comparison is for equality, so a second complaint or a stray line on stderr fails
        // the case as surely as a wrong text.
        EXPECT_EQ(run.Err, GetParam().Said);
    }
}

// Built after NoSpace and Closed because the globals of one source file are initialized in the
// order of their definition. Moved above them, the strings below would be put together from
// strings not yet constructed.
const std::string GoneOutput = "quillo: the output could not be written: " + std::string(std::strerror(EPIPE)) + "\n";
const std::string FullOutput = "quillo: the output could not be written: " + NoSpace + "\n";
const std::string ClosedOutput = "quillo: the output could not be written: " + Closed + "\n";
// Names the path as the case passes it in "--simulate=/dev/full", so the two have to change
// together.
const std::string FullLog = "quillo: the log file /dev/full could not be written: " + NoSpace + "\n";

// Cases with a bare "--simulate" keep stdout and lose stderr, yet still expect the failure code:
// there the tables themselves go to stderr. The lambda at the end makes Name part of the test's
// name, so names must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, LostOutput,
    testing::Values(
        LostOutputCase{"ReportsFull", {"reports"}, Stream::Full, Stream::Captured, FullOutput},
        LostOutputCase{"ReportsClosed", {"reports", "--layer", "fn"}, Stream::Closed, Stream::Captured, ClosedOutput},
        LostOutputCase{"ListFull", {"list", "--simulate=LOG"}, Stream::Full, Stream::Captured, FullOutput},
        LostOutputCase{"ApplyFull", {"apply", "MAP", "--simulate=LOG"}, Stream::Full, Stream::Captured, FullOutput},
        LostOutputCase{"RestoreClosed", {"restore", "--simulate=LOG"}, Stream::Closed, Stream::Captured, ClosedOutput},
        LostOutputCase{"HelpFull", {"--help"}, Stream::Full, Stream::Captured, FullOutput},
        LostOutputCase{"VersionClosed", {"--version"}, Stream::Closed, Stream::Captured, ClosedOutput},
        LostOutputCase{
            "ApplyLogFull", {"apply", "MAP", "--simulate=/dev/full"}, Stream::Captured, Stream::Captured, FullLog},
        LostOutputCase{
            "RestoreLogFull", {"restore", "--simulate=/dev/full"}, Stream::Captured, Stream::Captured, FullLog},
        // A reader that went away (`| head -1`) is output lost, not a crash.
        LostOutputCase{"ReportsIntoGonePipe", {"reports"}, Stream::Gone, Stream::Captured, GoneOutput},
        LostOutputCase{"ListIntoGonePipe", {"list", "--simulate=LOG"}, Stream::Gone, Stream::Captured, GoneOutput},
        LostOutputCase{"HelpIntoGonePipe", {"--help"}, Stream::Gone, Stream::Captured, GoneOutput},
        LostOutputCase{"VersionIntoGonePipe", {"--version"}, Stream::Gone, Stream::Captured, GoneOutput},
        LostOutputCase{
            "ApplyIntoGonePipe", {"apply", "MAP", "--simulate=LOG"}, Stream::Gone, Stream::Captured, GoneOutput},
        LostOutputCase{"TablesIntoGonePipe", {"apply", "MAP", "--simulate"}, Stream::Captured, Stream::Gone, ""},
        LostOutputCase{"ReportsBothIntoGonePipe", {"reports"}, Stream::Gone, Stream::Gone, ""},
        // With stderr gone too only the exit code can tell.
        LostOutputCase{"ReportsFullStderrClosed", {"reports"}, Stream::Full, Stream::Closed, ""},
        LostOutputCase{"TablesToClosedStderr", {"restore", "--simulate"}, Stream::Captured, Stream::Closed, ""},
        LostOutputCase{"TablesToFullStderr", {"apply", "MAP", "--simulate"}, Stream::Captured, Stream::Full, ""}),
    [](const testing::TestParamInfo<LostOutputCase>& info) { return std::string(info.param.Name); });

// A usage error keeps its own exit code when its message cannot be written:
// the program must not die of SIGPIPE.
TEST(LostOutput, AUsageErrorIntoAGonePipeExitsWithTwo) {
    // One unknown command and one bad value for a known option; "fn" is a layer the cases above
    // use, "both" is not. Both streams are gone, so the exit code is the one thing left to check.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"nosuch"}, std::vector<std::string>{"reports", "--layer", "both"}}) {
        const ProgramRun run = RunProgram(args, {}, Stream::Gone, Stream::Gone);
        ASSERT_FALSE(run.Crashed) << args.front();
        EXPECT_EQ(run.Exit, ExitUsage) << args.front();
    }
}

// Where the window can open, in the message of every display failure.
constexpr const char* DesktopSessionLine =
    "Start Quillo from a desktop session (X11 or Wayland: DISPLAY or WAYLAND_DISPLAY set),\n";

struct DisplayCase {
    const char* Name;
    // Added after the three blanked variables of the test, so a case lists just what it sets.
    std::vector<std::pair<std::string, std::string>> Environment;
    // The text between the brackets of the message, variables and values together, such as
    // "DISPLAY=:97".
    std::string Named;  // what the message says was tried
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.Name; }

class UnreachableDisplay : public testing::TestWithParam<DisplayCase> {};

// Starts the program without a command, which asks for the window, and looks for the message in
// pieces, since other libraries may write to stderr as well.
TEST_P(UnreachableDisplay, EndsWithExitCodeOneAndAPlainMessageBeforeAnyLog) {
    ScratchFolder folder;
    const std::string log = folder.File("tables.log");
    // Blanks come first so that a display of the machine running the tests cannot be reached by a
    // case that leaves it out. For DeadX the list ends up with DISPLAY twice, "" and then ":97",
    // and the expected message needs the later one to count.
    std::vector<std::pair<std::string, std::string>> environment{{"DISPLAY", ""},
                                                                 {"WAYLAND_DISPLAY", ""},
                                                                 {"QT_QPA_PLATFORM", ""}};
    for (const auto& variable : GetParam().Environment) environment.push_back(variable);
    const ProgramRun run = RunProgram({"--simulate=" + log}, environment);
    ASSERT_FALSE(run.Crashed) << run.Err;
    EXPECT_EQ(run.Exit, ExitNoDisplay);
    // What libwayland writes straight to stderr comes where it comes; the
    // program's own message is a line of its own.
    const std::vector<std::string> lines = Lines(run.Err);
    // Searches for an element equal to the whole line, so the message fails the test if it is
    // glued to the end of somebody else's output.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "quillo: the display could not be opened (" + GetParam().Named + ")."),
              lines.end())
        << run.Err;
    EXPECT_NE(run.Err.find(DesktopSessionLine), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("  xvfb-run -a quillo\n"), std::string::npos) << run.Err;
    // Qt's own message for a platform plugin that fails to load advises reinstalling, which would
    // mislead here; its absence shows that text did not get through.
    EXPECT_EQ(run.Err.find("Reinstalling"), std::string::npos) << run.Err;
    // The display has to fail before the log is opened, so a failed start leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(log));
}

// With all three blank there is nothing to try, so the message differs from the one above:
// variables set to an empty string are reported as not set.
TEST(NoDisplay, NamesBothVariablesAndEndsWithExitCodeOne) {
    const ProgramRun run =
        RunProgram({"--simulate"}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}});
    ASSERT_FALSE(run.Crashed) << run.Err;
    EXPECT_EQ(run.Exit, ExitNoDisplay);
    // Here the message must be the very first line. On empty stderr, at(0) throws, which
    // GoogleTest reports as a failure.
    EXPECT_EQ(Lines(run.Err).at(0), "quillo: no display found (DISPLAY and WAYLAND_DISPLAY are not set).") << run.Err;
    EXPECT_NE(run.Err.find(DesktopSessionLine), std::string::npos) << run.Err;
}

// Named also fixes the order of the message: platform, then Wayland, then X, whatever the order of
// the environment. UnknownPlatformOverX sets DISPLAY first and still expects it last.
// XDG_RUNTIME_DIR is set in some cases but not expected in the message.
INSTANTIATE_TEST_SUITE_P(
    Environments, UnreachableDisplay,
    testing::Values(
        // Nothing listens on display 97 of this machine.
        DisplayCase{"DeadX", {{"DISPLAY", ":97"}}, "DISPLAY=:97"},
        DisplayCase{"DeadWayland", {{"WAYLAND_DISPLAY", "quillo-test-nowhere"}}, "WAYLAND_DISPLAY=quillo-test-nowhere"},
        // With Qt's Wayland platform installed, libwayland writes its own
        // complaint straight to stderr.
        DisplayCase{"DeadWaylandWithoutRuntimeFolder",
                    {{"WAYLAND_DISPLAY", "quillo-test-nowhere"}, {"XDG_RUNTIME_DIR", ""}},
                    "WAYLAND_DISPLAY=quillo-test-nowhere"},
        DisplayCase{"DeadWaylandAndDeadX",
                    {{"WAYLAND_DISPLAY", "quillo-test-nowhere"}, {"DISPLAY", ":97"}, {"XDG_RUNTIME_DIR", "/tmp"}},
                    "WAYLAND_DISPLAY=quillo-test-nowhere, DISPLAY=:97"},
        DisplayCase{"UnknownPlatform", {{"QT_QPA_PLATFORM", "nosuch"}}, "QT_QPA_PLATFORM=nosuch"},
        DisplayCase{"UnknownPlatformOverX",
                    {{"DISPLAY", ":97"}, {"QT_QPA_PLATFORM", "nosuch"}},
                    "QT_QPA_PLATFORM=nosuch, DISPLAY=:97"}),
    [](const testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.Name); });

// With GCC 12 every source that includes <iostream> makes the standard
// streams, and with them the C++ locale, at each start of the program: some
// 300 KiB the window never uses. The program's stderr is StandardError().
TEST(ProgramSources, NoneIncludesIostream) {
    namespace fs = std::filesystem;
    int sources = 0;
    // A list kept by hand: a new source folder is not searched until it is added here. A folder
    // that no longer exists makes the iterator throw and so fails the test.
    for (const char* folder : {"app", "cli", "session", "records", "device", "layouts", "model", "support", "ui"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(QUILLO_SOURCE_DIR) / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h") continue;
            ++sources;
            std::ifstream in(entry.path());
            std::ostringstream text;
            text << in.rdbuf();
            // A plain text search, so the line counts even inside a comment. Headers are searched
            // too, because one of them would bring the streams into each source that includes it.
            EXPECT_EQ(text.str().find("#include <iostream>"), std::string::npos) << entry.path();
        }
    }
    EXPECT_GT(sources, 50);  // the folders were found
}

}  // namespace

namespace {

// Runs program (not the built one in its place) with args.
ProgramRun RunCopy(const QString& program, const QStringList& args, const QProcessEnvironment& environment) {
    QProcess process;
    // Replaces the whole environment of the child and has effect only when set before start, which
    // is why the caller begins with a copy of the system's.
    process.setProcessEnvironment(environment);
    process.start(program, args);
    process.waitForFinished(30000);
    ProgramRun run;
    run.Crashed = process.exitStatus() != QProcess::NormalExit;
    run.Exit = process.exitCode();
    run.Out = process.readAllStandardOutput().toStdString();
    run.Err = process.readAllStandardError().toStdString();
    return run;
}

}  // namespace

// The commands load Qt Core alone; the window's libraries come with the
// window module, which only the window and pictures need.
TEST(WindowModule, CommandsNeedNeitherItNorQtGuiAndItsAbsenceIsToldPlainly) {
    // ldd lists what the loader brings in at start, including libraries needed by other libraries.
    // A module opened later by the running program does not appear there.
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(QUILLO_BINARY)});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const std::string needed = ldd.readAllStandardOutput().toStdString();
    // Shows that ldd gave a real list; with empty output the absence checks below would pass
    // without proving anything.
    EXPECT_NE(needed.find("libQt6Core.so"), std::string::npos) << needed;
    for (const char* library : {"libQt6Gui.so", "libQt6Widgets.so", "libQt6DBus.so"}) {
        EXPECT_EQ(needed.find(library), std::string::npos) << library << " in\n" << needed;
    }

    // The program alone in a folder, without its modules beside it.
    ScratchFolder folder;
    const std::filesystem::path alone = folder.Path() / "bin" / "quillo";
    // copy_file does not create folders, so this has to come first.
    std::filesystem::create_directories(alone.parent_path());
    std::filesystem::copy_file(QUILLO_BINARY, alone);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps whatever state the copy writes inside the scratch folder instead of the user's own.
    environment.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString((folder.Path() / "state").string()));
    // The offscreen platform needs no display, so a missing display cannot be the reason for the
    // failures expected below.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString program = QString::fromStdString(alone.string());

    const ProgramRun reports = RunCopy(program, {QStringLiteral("reports")}, environment);
    EXPECT_EQ(reports.Exit, ExitSuccess) << reports.Err;
    EXPECT_EQ(std::count(reports.Out.begin(), reports.Out.end(), '\n'), 3);
    const ProgramRun listed = RunCopy(program, {QStringLiteral("list"), QStringLiteral("--simulate")}, environment);
    EXPECT_EQ(listed.Exit, ExitSuccess) << listed.Err;

    // Stops at the bracket because the reason that follows comes from the system and varies.
    const std::string missing = "quillo: the window module could not be loaded (";
    const ProgramRun window = RunCopy(program, {QStringLiteral("--simulate")}, environment);
    EXPECT_EQ(window.Exit, ExitNoDisplay);
    // rfind from position 0 can match only at the very start, so this demands that stderr begins
    // with the message. The exit code is shared with display failures, and the text is what tells
    // the two apart.
    EXPECT_EQ(window.Err.rfind(missing, 0), 0u) << window.Err;
    EXPECT_NE(window.Err.find("Reinstall Quillo."), std::string::npos) << window.Err;
    const ProgramRun picture =
        RunCopy(program, {QStringLiteral("export"), QString::fromStdString(folder.File("sheet.png"))}, environment);
    EXPECT_EQ(picture.Exit, ExitNoDisplay);
    EXPECT_EQ(picture.Err.rfind(missing, 0), 0u) << picture.Err;
    // A failed export must not leave an empty or partial picture.
    EXPECT_FALSE(std::filesystem::exists(folder.File("sheet.png")));
}
