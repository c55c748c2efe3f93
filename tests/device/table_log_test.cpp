// What a simulated keyboard's table log may be: a line never waits for a
// reader, since it is written while the keyboard is, with Ctrl+C held back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <optional>
#include <string>

#include "device/table_log.h"
#include "tests/scratch_folder.h"
#include "tests/special_files.h"

namespace {

std::string NotALogFile(const std::string& path) {
    return "the log file " + path +
           " is a pipe, socket or device, not a regular file or a terminal; give the name of a file, or "
           "--simulate without one for stderr";
}

std::string CannotOpen(const std::string& path, int error) {
    return "the log file " + path + " cannot be opened for writing: " + std::strerror(error);
}

KeyCodeTable SomeTable() {
    KeyCodeTable table{};
    table[0] = 0xAB;
    return table;
}

// A terminal's other end, for a log onto a terminal: the path of the
// terminal, and the end that reads what was written to it.
struct PseudoTerminal {
    PseudoTerminal() {
        m_Reader = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_Reader < 0 || grantpt(m_Reader) != 0 || unlockpt(m_Reader) != 0) return;
        if (const char* name = ptsname(m_Reader)) Path = name;
    }
    ~PseudoTerminal() {
        if (m_Reader >= 0) close(m_Reader);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // What reached the terminal so far, without waiting for more.
    std::string Read() const {
        std::string text;
        const int flags = fcntl(m_Reader, F_GETFL);
        fcntl(m_Reader, F_SETFL, flags | O_NONBLOCK);
        char buffer[1024];
        for (ssize_t n; (n = read(m_Reader, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

    std::string Path;

private:
    int m_Reader = -1;
};

struct CheckCase {
    const char* Name;
    std::function<std::string(const ScratchFolder&)> Make;          // the log's path
    std::function<std::optional<std::string>(const std::string&)> Said;  // by the check, for that path
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.Name; }

const std::optional<std::string> Usable;

const CheckCase CheckCases[] = {
    {"NewFile", [](const ScratchFolder& folder) { return folder.File("tables.log"); },
     [](const std::string&) { return Usable; }},
    {"ExistingFile", [](const ScratchFolder& folder) { return folder.Write("tables.log", "earlier line\n"); },
     [](const std::string&) { return Usable; }},
    {"NullDevice", [](const ScratchFolder&) { return std::string("/dev/null"); },
     [](const std::string&) { return Usable; }},
    {"FifoWithoutReader", [](const ScratchFolder& folder) { return MakeFifo(folder, "tables.log"); },
     [](const std::string& path) { return std::optional(NotALogFile(path)); }},
    {"Socket", [](const ScratchFolder& folder) { return MakeSocketFile(folder, "tables.log"); },
     [](const std::string& path) { return std::optional(NotALogFile(path)); }},
    {"LinkToAFifo",
     [](const ScratchFolder& folder) {
         const std::string fifo = MakeFifo(folder, "fifo");
         const std::string path = folder.File("tables.log");
         EXPECT_EQ(symlink(fifo.c_str(), path.c_str()), 0);
         return path;
     },
     [](const std::string& path) { return std::optional(NotALogFile(path)); }},
    {"Folder", [](const ScratchFolder& folder) { return folder.Path().string(); },
     [](const std::string& path) { return std::optional(CannotOpen(path, EISDIR)); }},
    {"MissingFolder", [](const ScratchFolder& folder) { return folder.File("missing/tables.log"); },
     [](const std::string& path) { return std::optional(CannotOpen(path, ENOENT)); }},
};

class TableLogCheck : public testing::TestWithParam<CheckCase> {};

// The check runs before anything is written and blocks on nothing: a pipe
// is refused from its kind alone, never opened.
TEST_P(TableLogCheck, TakesAFileATerminalOrANullDeviceOnly) {
    ScratchFolder folder;
    const std::string path = GetParam().Make(folder);
    EXPECT_EQ(TableLog::CheckPath(path), GetParam().Said(path));
}

INSTANTIATE_TEST_SUITE_P(Logs, TableLogCheck, testing::ValuesIn(CheckCases),
                         [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.Name); });

TEST(TableLog, ATerminalTakesTheLines) {
    const PseudoTerminal terminal;
    ASSERT_FALSE(terminal.Path.empty()) << "no pseudo-terminal: " << std::strerror(errno);
    EXPECT_EQ(TableLog::CheckPath(terminal.Path), std::nullopt);
    TableLog log(terminal.Path);
    log.Write(SomeTable());
    EXPECT_EQ(log.Finish(), std::nullopt);
    // The terminal turns each line end into a carriage return and a line end.
    EXPECT_EQ(terminal.Read(), TableLogLine(SomeTable()) + "\r\n");
}

// Writes the first table to a log at path on a thread of its own and
// answers whether that came back within 10 s; if not, opens the pipe for
// reading, which lets a blocked open go on, so that the test ends.
bool WriteReturns(TableLog& log, const std::string& fifo) {
    std::future<void> written = std::async(std::launch::async, [&log] { log.Write(SomeTable()); });
    if (written.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return true;
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    written.wait();
    if (reader >= 0) close(reader);
    return false;
}

// A pipe may take the place of the log after the check: the first table
// then finds it without waiting for a reader, refuses it and writes nothing.
TEST(TableLog, APipeInTheLogsPlaceIsRefusedWithoutWaiting) {
    for (const bool with_reader : {false, true}) {
        SCOPED_TRACE(with_reader ? "a reader" : "no reader");
        ScratchFolder folder;
        const std::string path = folder.File("tables.log");
        ASSERT_EQ(TableLog::CheckPath(path), std::nullopt);
        TableLog log(path);
        MakeFifo(folder, "tables.log");
        const int reader = with_reader ? open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        EXPECT_TRUE(WriteReturns(log, path)) << "the first table waited for a reader of the pipe";
        EXPECT_EQ(log.Finish(), NotALogFile(path));
        if (reader >= 0) {
            char byte = 0;
            EXPECT_LE(read(reader, &byte, 1), 0) << "a line reached the pipe";
            close(reader);
        }
    }
}

}  // namespace
