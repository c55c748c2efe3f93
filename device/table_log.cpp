#include "device/table_log.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "device/simulated_keyboard.h"
#include "support/utf8.h"

namespace {

std::string ErrorText(int error) { return std::strerror(error != 0 ? error : EIO); }

}  // namespace

std::string LowerHex(std::span<const std::uint8_t> bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text += Digits[byte >> 4];
        text += Digits[byte & 0x0Fu];
    }
    return text;
}

std::string TableLogLine(const KeyCodeTable& table) { return "table: " + LowerHex(table); }

TableLog::TableLog(std::string path) : m_Path(std::move(path)) {}

TableLog::TableLog(std::function<std::ostream&()> stream) : m_Stream(std::move(stream)) {}

TableLog::~TableLog() {
    if (m_File != nullptr) std::fclose(m_File);
}

std::optional<std::string> TableLog::CheckPath(const std::string& path) {
    const auto refused = [&path](int error) {
        return "the log file " + PathForMessage(path) + " cannot be opened for writing: " + ErrorText(error);
    };
    namespace fs = std::filesystem;
    std::error_code failure;
    const fs::file_status status = fs::status(path, failure);
    if (fs::exists(status)) {
        if (fs::is_directory(status)) return refused(EISDIR);
        if (access(path.c_str(), W_OK) != 0) return refused(errno);
        return std::nullopt;
    }
    if (failure && failure.value() != ENOENT) return refused(failure.value());
    // A new file needs a folder it may be made in.
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    if (access(folder.c_str(), W_OK | X_OK) != 0) return refused(errno);
    return std::nullopt;
}

void TableLog::Fail(int error) {
    if (!m_Error) m_Error = error != 0 ? error : EIO;
}

void TableLog::Write(const KeyCodeTable& table) {
    // After the first loss later lines would leave a log with a gap.
    if (m_Error) return;
    const std::string line = TableLogLine(table) + '\n';
    if (m_Stream) {
        std::ostream& stream = m_Stream();
        errno = 0;
        stream << line << std::flush;
        if (!stream) Fail(errno);
        return;
    }
    if (m_File == nullptr) {
        m_File = std::fopen(m_Path->c_str(), "ab");
        if (m_File == nullptr) {
            Fail(errno);
            return;
        }
    }
    // Flushed line by line, so a failure shows at the table that was lost.
    if (std::fwrite(line.data(), 1, line.size(), m_File) != line.size() || std::fflush(m_File) != 0) Fail(errno);
}

std::optional<std::string> TableLog::Finish() {
    if (m_File != nullptr) {
        if (std::fclose(m_File) != 0) Fail(errno);
        m_File = nullptr;
    }
    if (!m_Error) return std::nullopt;
    if (m_Path) return "the log file " + PathForMessage(*m_Path) + " could not be written: " + ErrorText(*m_Error);
    return "the tables could not be written to stderr: " + ErrorText(*m_Error);
}

void AttachTableLog(SimulatedKeyboard& keyboard, TableLog& log) {
    keyboard.SetTableListener([&log](const KeyCodeTable& table) { log.Write(table); });
}
