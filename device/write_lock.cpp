#include "device/write_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "support/utf8.h"

namespace {

enum class LockState { Taken, Held, Failed };

// Tries for an exclusive lock on fd until the deadline: Held when another
// writer still has it then, Failed (errno set) when the kernel cannot give
// it at all.
LockState LockUntil(int fd, std::chrono::steady_clock::time_point deadline) {
    while (true) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return LockState::Taken;
        if (errno != EWOULDBLOCK && errno != EINTR) return LockState::Failed;
        if (std::chrono::steady_clock::now() >= deadline) return LockState::Held;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void CloseIfOpen(int fd) {
    if (fd >= 0) close(fd);
}

// The runtime folder when XDG_RUNTIME_DIR names one.
std::optional<std::string> RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat folder {};
    if (runtime != nullptr && *runtime == '/' && stat(runtime, &folder) == 0 && S_ISDIR(folder.st_mode)) {
        return std::string(runtime);
    }
    return std::nullopt;
}

// Without a runtime folder the lock lives in a folder of this user's own in
// the temporary folder: a lock file right in /tmp could be created first and
// held by another user (every write busy) or made unusable.
std::string FallbackFolder() {
    const char* temporary = std::getenv("TMPDIR");
    const std::string base = temporary != nullptr && *temporary == '/' ? temporary : "/tmp";
    return base + "/quillo-" + std::to_string(getuid());
}

HidError Failure(int code, std::string text) { return {code != 0 ? code : EIO, std::move(text)}; }

// Opens the fallback folder, creating it 0700; refuses a link, a folder of
// another user's or one that others may enter. Answers the descriptor, or -1
// with failure set.
int OpenPrivateFolder(const std::string& folder, HidError& failure) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        failure = Failure(error, "the folder " + PathForMessage(folder) +
                                     " for the write lock cannot be made: " + std::strerror(error));
        return -1;
    }
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
        const int error = fd < 0 ? errno : EPERM;
        CloseIfOpen(fd);
        failure = Failure(error, "the folder " + PathForMessage(folder) +
                                     " for the write lock is not a private folder of this user (a link, another "
                                     "user's, or open to others); remove it, or set XDG_RUNTIME_DIR");
        return -1;
    }
    return fd;
}

// Opens the lock file of this user's own, creating it; -1 with failure set
// when it cannot be used.
int OpenLockFile(HidError& failure) {
    const std::optional<std::string> runtime = RuntimeFolder();
    const std::string folder = runtime ? *runtime : FallbackFolder();
    const std::string path = WriteLock::LockFilePath();
    int folder_fd = AT_FDCWD;
    if (!runtime) {
        folder_fd = OpenPrivateFolder(folder, failure);
        if (folder_fd < 0) return -1;
    }
    // O_NOFOLLOW: a link planted at the lock file's name must not make us
    // create or lock another file.
    const int fd = openat(folder_fd, runtime ? path.c_str() : "quillo-write.lock",
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    const int open_error = errno;
    if (folder_fd != AT_FDCWD) close(folder_fd);
    if (fd < 0) {
        failure = Failure(open_error, "the write lock " + PathForMessage(path) + " cannot be opened: " +
                                          std::strerror(open_error) + "; remove it and try again");
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid()) {
        close(fd);
        failure = Failure(EPERM, "the write lock " + PathForMessage(path) +
                                     " is not a file of this user's own; remove it and try again");
        return -1;
    }
    return fd;
}

}  // namespace

std::string WriteLock::LockFilePath() {
    if (const std::optional<std::string> runtime = RuntimeFolder()) return *runtime + "/quillo-write.lock";
    return FallbackFolder() + "/quillo-write.lock";
}

bool WriteLock::HeldNow() {
    const int fd = open(LockFilePath().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);  // and with it a shared lock taken for the look
    return held;
}

std::optional<WriteLock> WriteLock::Acquire(const std::string& device_path, std::chrono::milliseconds patience,
                                            HidError* failure) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    HidError problem;
    const auto fail = [&]() -> std::optional<WriteLock> {
        if (failure != nullptr) *failure = std::move(problem);
        return std::nullopt;
    };
    const int file_fd = OpenLockFile(problem);
    if (file_fd < 0) return fail();
    if (const LockState state = LockUntil(file_fd, deadline); state != LockState::Taken) {
        if (state == LockState::Failed) {
            const int error = errno;
            problem = Failure(error, "the write lock " + PathForMessage(LockFilePath()) +
                                         " cannot be taken: " + std::strerror(error));
        }
        close(file_fd);
        return fail();
    }
    // Only a character device is locked: the simulated keyboard's path and
    // anything that is not a device node stay untouched. The node's lock is
    // a courtesy to other tools; a node this user cannot open or lock is
    // written under the lock file alone, which is what keeps Quillos apart.
    int node_fd = -1;
    struct stat node {};
    if (stat(device_path.c_str(), &node) == 0 && S_ISCHR(node.st_mode)) {
        node_fd = open(device_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    if (node_fd >= 0 && LockUntil(node_fd, deadline) == LockState::Held) {
        close(node_fd);
        close(file_fd);
        return fail();
    }
    return WriteLock(file_fd, node_fd);
}

WriteLock::WriteLock(WriteLock&& other) noexcept : m_FileFd(other.m_FileFd), m_NodeFd(other.m_NodeFd) {
    other.m_FileFd = -1;
    other.m_NodeFd = -1;
}

WriteLock& WriteLock::operator=(WriteLock&& other) noexcept {
    std::swap(m_FileFd, other.m_FileFd);
    std::swap(m_NodeFd, other.m_NodeFd);
    return *this;
}

WriteLock::~WriteLock() {
    // Closing the descriptors releases the locks.
    CloseIfOpen(m_NodeFd);
    CloseIfOpen(m_FileFd);
}
