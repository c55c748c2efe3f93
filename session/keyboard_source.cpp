#include "session/keyboard_source.h"

#include <ostream>
#include <string>

#include "device/simulated_keyboard.h"
#include "device/table_log.h"
#include "support/exit_code.h"

KeyboardSource::KeyboardSource(KeyboardChoice choice, const CommandPlatforms& platforms)
    : m_Choice(std::move(choice)), m_Platforms(platforms) {}

KeyboardSource::~KeyboardSource() = default;

std::optional<int> KeyboardSource::Open(const ErrorStream& err) {
    if (m_Platform) return std::nullopt;
    if (!m_Choice.Simulate) {
        m_Platform = m_Platforms.System();
        return std::nullopt;
    }
    if (m_Choice.SimulateLog) {
        // A log that cannot be opened is a log that cannot be written, as
        // one that fails later is; nothing has been sent yet.
        if (std::optional<std::string> problem = TableLog::CheckPath(*m_Choice.SimulateLog)) {
            // A log refused for what it is says already what to give instead.
            const bool told = problem->find("--simulate") != std::string::npos;
            err() << "quillo: " << *problem << ".\nNothing was sent"
                  << (told ? "" : "; give --simulate= a file in a folder you may write, or --simulate alone for stderr")
                  << ".\n";
            return ExitOutputFailed;
        }
        m_Log = std::make_unique<TableLog>(*m_Choice.SimulateLog);
    } else {
        m_Log = std::make_unique<TableLog>(err);
    }
    std::unique_ptr<SimulatedKeyboard> keyboard = m_Platforms.Simulated();
    AttachTableLog(*keyboard, *m_Log);
    m_Simulated = keyboard.get();
    m_Platform = std::move(keyboard);
    return std::nullopt;
}

int KeyboardSource::Finish(int exit, const ErrorStream& err) {
    // The keyboard goes first: it may still hand the log a table.
    m_Simulated = nullptr;
    m_Platform.reset();
    if (m_Log) {
        if (std::optional<std::string> problem = m_Log->Finish()) {
            err() << "quillo: " << *problem << '\n';
            if (exit == ExitSuccess) exit = ExitOutputFailed;
        }
        m_Log.reset();
    }
    return exit;
}
