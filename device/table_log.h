#pragma once

#include <cstdio>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>

#include "model/key_matrix.h"

class SimulatedKeyboard;

// Bytes as lowercase hexadecimal digits, two per byte.
std::string LowerHex(std::span<const std::uint8_t> bytes);

// "table: " and the 168 bytes as 336 lowercase hexadecimal digits.
std::string TableLogLine(const KeyCodeTable& table);

// The lines of the tables a simulated keyboard receives, appended to a file
// or written to a stream (stderr for --simulate without a file), which is
// asked for when the first table arrives. The file is
// made only when the first table arrives, so a command that sends nothing
// leaves no file behind. A log is a regular file, a terminal or a null
// device (/dev/null, /dev/full), opened without waiting: a pipe or socket is
// refused, since a line would wait for its reader while the keyboard is
// being written, Ctrl+C held back.
class TableLog {
public:
    explicit TableLog(std::string path);
    explicit TableLog(std::function<std::ostream&()> stream);
    ~TableLog();
    TableLog(const TableLog&) = delete;
    TableLog& operator=(const TableLog&) = delete;

    // Why a log at path could not be appended to, as far as that can be told
    // without making the file and without waiting; nothing when it looks usable.
    static std::optional<std::string> CheckPath(const std::string& path);

    void Write(const KeyCodeTable& table);
    // Closes the file; says so when a line did not reach the log.
    std::optional<std::string> Finish();

private:
    void Fail(int error);

    std::optional<std::string> m_Path;
    std::function<std::ostream&()> m_Stream;
    std::FILE* m_File = nullptr;
    std::optional<int> m_Error;            // errno of the first failure
    std::optional<std::string> m_Problem;  // or why the file could not be opened
};

// Makes the keyboard write each complete table it receives to log, which
// must outlive the keyboard's sending.
void AttachTableLog(SimulatedKeyboard& keyboard, TableLog& log);
