// A signal that ends the window (Ctrl+C, a logout's SIGHUP, a service
// stop's SIGTERM) never cuts a table between its reports: the window ends
// once the three reports went out and the record is settled, whichever of
// its threads the kernel hands the signal to.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/window_start.h"
#include "device/simulated_keyboard.h"
#include "device/table_log.h"
#include "records/last_written.h"
#include "session/keyboard_source.h"
#include "tests/scratch_folder.h"
#include "ui/layout_page.h"
#include "ui/main_window.h"

namespace {

// Sends the signal to its own process once the nth report went out.
class SignallingKeyboard : public SimulatedKeyboard {
public:
    SignallingKeyboard(int signal_number, int after_report)
        : SimulatedKeyboard(false), m_Signal(signal_number), m_After(after_report) {}

    HidError SetFeatureReport(HidHandle handle, std::span<const std::uint8_t> report) override {
        HidError result = SimulatedKeyboard::SetFeatureReport(handle, report);
        if (++m_Reports == m_After) kill(getpid(), m_Signal);
        return result;
    }

private:
    int m_Signal;
    int m_After;
    int m_Reports = 0;
};

// Starts the window over that keyboard and presses Activate New Map at once.
// A thread that only waits stands for the threads Qt and the libraries below
// it make (the X event reader, the D-Bus connection): the kernel may hand a
// process's signal to any thread that does not hold it.
[[noreturn]] void WriteWhileSignalled(int signal_number, int after_report, const std::string& log) {
    static char program[] = "quillo";
    static char* argv[] = {program, nullptr};
    int argc = 1;
    const CommandPlatforms platforms{
        [] { return std::unique_ptr<HidPlatform>(std::make_unique<SimulatedKeyboard>(false)); },
        [signal_number, after_report] {
            std::thread([] {
                for (;;) pause();
            }).detach();
            QTimer::singleShot(0, [] {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    if (auto* window = qobject_cast<MainWindow*>(widget)) {
                        window->Page(window->ShownSize()).Button(PageControl::ActivateNewMap)->click();
                    }
                }
            });
            return std::unique_ptr<SimulatedKeyboard>(std::make_unique<SignallingKeyboard>(signal_number, after_report));
        },
        {},
    };
    const KeyboardChoice choice{true, log};
    RunWindow(argc, argv, choice, platforms);
    std::_Exit(0);  // the window ended without the signal
}

TEST(WindowSignal, ASignalDuringAWriteEndsTheWindowOnlyAfterTheWholeTableAndItsRecord) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* Name;
        int Signal;
    };
    const Case signals_sent[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    // The death test's child runs this test again from its start, in a
    // program of its own: it takes the folder its parent made.
    constexpr const char* SharedFolder = "QUILLO_SIGNAL_TEST_FOLDER";
    std::optional<ScratchFolder> own;
    const char* inherited = std::getenv(SharedFolder);
    const std::string base = inherited != nullptr ? std::string(inherited) : own.emplace().Path().string();
    setenv(SharedFolder, base.c_str(), 1);
    for (const Case& c : signals_sent) {
        for (const int after_report : {1, 2}) {
            const std::string name = std::string(c.Name) + " after report " + std::to_string(after_report);
            SCOPED_TRACE(name);
            const std::string folder = base + "/" + name;
            std::filesystem::create_directories(folder);
            const std::string state = folder + "/state";
            const std::string log = folder + "/tables.log";
            setenv("XDG_STATE_HOME", state.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
            EXPECT_EXIT(WriteWhileSignalled(c.Signal, after_report, log), testing::KilledBySignal(c.Signal), "");

            std::ifstream written(log);
            std::string line;
            ASSERT_TRUE(std::getline(written, line)) << "no whole table reached the keyboard";
            EXPECT_EQ(line, TableLogLine(FactoryStdTable));
            const LastWrittenStore store(state + "/quillo");
            const LastWrittenLookup lookup = store.Read({0x0C45, 0x7908, false, SimulatedKeyboard::KeyboardPlace, true});
            EXPECT_EQ(lookup.State, LastWrittenLookup::Kind::Found) << lookup.Reason;
            EXPECT_FALSE(lookup.Record.Uncertain);
        }
    }
    unsetenv(SharedFolder);
}

// Starts the window over a simulated keyboard, drops Caps onto Ctrl on each
// of the pages, and sends itself the signal; stderr goes to a file.
[[noreturn]] void SignalWithEdits(int signal_number, std::vector<LayoutSize> edited, const std::string& said,
                                  const std::string& log) {
    if (std::freopen(said.c_str(), "w", stderr) == nullptr) std::_Exit(99);
    static char program[] = "quillo";
    static char* argv[] = {program, nullptr};
    int argc = 1;
    constexpr int Caps = 51, Ctrl = 76;
    const CommandPlatforms platforms{
        [] { return std::unique_ptr<HidPlatform>(std::make_unique<SimulatedKeyboard>(false)); },
        [signal_number, edited] {
            QTimer::singleShot(0, [signal_number, edited] {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    if (auto* window = qobject_cast<MainWindow*>(widget)) {
                        for (LayoutSize size : edited) window->Page(size).DropKey(Caps, {Ctrl}, false);
                    }
                }
                kill(getpid(), signal_number);
            });
            return std::make_unique<SimulatedKeyboard>(false);
        },
        {},
    };
    const KeyboardChoice choice{true, log};
    RunWindow(argc, argv, choice, platforms);
    std::_Exit(0);  // the window ended without the signal
}

std::string FileText(const std::string& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(WindowSignal, ASignalSavesNothingButSaysWhichPagesEditsItDropped) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* Name;
        int Signal;
        std::vector<LayoutSize> Edited;
        std::string Said;  // the line on stderr; empty: none about edits
    };
    const Case cases[] = {
        {"SIGTERM, two pages",
         SIGTERM,
         {LayoutSize::Key87, LayoutSize::Key120},
         "quillo: ended by SIGTERM: the edits on 120Key, 87Key were neither written to the keyboard nor saved to a "
         "key-map file, and are dropped; nothing was saved.\n"},
        {"SIGINT, one page",
         SIGINT,
         {LayoutSize::Key108},
         "quillo: ended by SIGINT: the edits on 108Key were neither written to the keyboard nor saved to a key-map "
         "file, and are dropped; nothing was saved.\n"},
        {"SIGHUP, no edits", SIGHUP, {}, ""},
    };
    constexpr const char* SharedFolder = "QUILLO_SIGNAL_EDITS_FOLDER";
    std::optional<ScratchFolder> own;
    const char* inherited = std::getenv(SharedFolder);
    const std::string base = inherited != nullptr ? std::string(inherited) : own.emplace().Path().string();
    setenv(SharedFolder, base.c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string folder = base + "/" + c.Name;
        std::filesystem::create_directories(folder);
        setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        const std::string said = folder + "/stderr";
        const std::string log = folder + "/tables.log";
        EXPECT_EXIT(SignalWithEdits(c.Signal, c.Edited, said, log), testing::KilledBySignal(c.Signal), "");
        const std::string text = FileText(said);
        if (c.Said.empty()) {
            EXPECT_EQ(text.find("quillo: ended by"), std::string::npos) << text;
        } else {
            EXPECT_NE(text.find(c.Said), std::string::npos) << text;
        }
        // Nothing reached the keyboard, and nothing was kept.
        EXPECT_FALSE(std::filesystem::exists(log));
        EXPECT_FALSE(std::filesystem::exists(folder + "/state/quillo"));
    }
    unsetenv(SharedFolder);
}

}  // namespace
