#include "device/table_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "device/simulated_keyboard.h"
#include "support/utf8.h"

namespace {

std::string ErrorText(int error) { return std::strerror(error != 0 ? error : EIO); }

std::string CannotOpen(const std::string& path, int error) {
    return "the log file " + PathForMessage(path) + " cannot be opened for writing: " + ErrorText(error);
}

std::string NotALogFile(const std::string& path) {
    return "the log file " + PathForMessage(path) +
           " is a pipe, socket or device, not a regular file or a terminal; give the name of a file, or "
           "--simulate without one for stderr";
}

// The kernel's null, zero and full devices (character major 1), which take or
// refuse a write at once.
bool IsNullDevice(const struct stat& info) {
    constexpr unsigned MemoryMajor = 1, NullMinor = 3, ZeroMinor = 5, FullMinor = 7;
    const unsigned minor_number = minor(info.st_rdev);
    return S_ISCHR(info.st_mode) && major(info.st_rdev) == MemoryMajor &&
           (minor_number == NullMinor || minor_number == ZeroMinor || minor_number == FullMinor);
}

// What a log may be: a line written to it never waits for a reader, as one
// to a pipe does (and its open, without a reader, forever), with Ctrl+C held
// back and the write lock held.
bool TakesLogLines(int fd, const struct stat& info) {
    return S_ISREG(info.st_mode) || IsNullDevice(info) || (S_ISCHR(info.st_mode) && isatty(fd) == 1);
}

// Opens path for appending, without waiting for anything, and answers the
// descriptor (blocking again) or -1 with the reason in problem.
int OpenLog(const std::string& path, int create, std::string& problem) {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | create, 0666);
    if (fd < 0) {
        const int error = errno;
        // ENXIO: a pipe without a reader, or a socket.
        problem = error == ENXIO ? NotALogFile(path) : CannotOpen(path, error);
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !TakesLogLines(fd, info)) {
        problem = NotALogFile(path);
        close(fd);
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        problem = CannotOpen(path, errno);
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::string LowerHex(std::span<const std::uint8_t> bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        // High half first: 0x4F becomes 4f.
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
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return CannotOpen(path, EISDIR);
        if (S_ISREG(info.st_mode)) {
            if (access(path.c_str(), W_OK) != 0) return CannotOpen(path, errno);
            return std::nullopt;
        }
        // Only a character device may be a terminal; a pipe is never opened here.
        if (!S_ISCHR(info.st_mode)) return NotALogFile(path);
        std::string problem;
        const int fd = OpenLog(path, 0, problem);
        if (fd < 0) return problem;
        close(fd);
        return std::nullopt;
    }
    if (errno != ENOENT) return CannotOpen(path, errno);
    // A new file needs a folder it may be made in.
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    if (access(folder.c_str(), W_OK | X_OK) != 0) return CannotOpen(path, errno);
    return std::nullopt;
}

void TableLog::Fail(int error) {
    // The first cause is kept, and 0 becomes EIO so that a failure without an errno still counts
    // as an error.
    if (!m_Error) m_Error = error != 0 ? error : EIO;
}

void TableLog::Write(const KeyCodeTable& table) {
    // After the first loss later lines would leave a log with a gap.
    if (m_Error || m_Problem) return;
    const std::string line = TableLogLine(table) + '\n';
    if (m_Stream) {
        std::ostream& stream = m_Stream();
        errno = 0;
        stream << line << std::flush;
        if (!stream) Fail(errno);
        return;
    }
    if (m_File == nullptr) {
        // Checked at the start, but what is there may have changed since.
        std::string problem;
        const int fd = OpenLog(*m_Path, O_CREAT, problem);
        if (fd < 0) {
            m_Problem = problem;
            return;
        }
        m_File = fdopen(fd, "ab");
        if (m_File == nullptr) {
            Fail(errno);
            close(fd);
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
    if (m_Problem) return m_Problem;
    if (!m_Error) return std::nullopt;
    if (m_Path) return "the log file " + PathForMessage(*m_Path) + " could not be written: " + ErrorText(*m_Error);
    return "the tables could not be written to stderr: " + ErrorText(*m_Error);
}

void AttachTableLog(SimulatedKeyboard& keyboard, TableLog& log) {
    keyboard.SetTableListener([&log](const KeyCodeTable& table) { log.Write(table); });
}
