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

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>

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

}  // namespace
