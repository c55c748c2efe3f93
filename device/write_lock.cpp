#include "device/write_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <utility>

namespace {

// Tries for an exclusive lock on fd until the deadline; a lock the kernel
// cannot give at all (a file system without flock) counts as taken, since
// refusing every write for it would help nobody.
bool LockUntil(int fd, std::chrono::steady_clock::time_point deadline) {
    while (true) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void CloseIfOpen(int fd) {
    if (fd >= 0) close(fd);
}

}  // namespace

std::string WriteLock::LockFilePath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat folder {};
    if (runtime != nullptr && *runtime == '/' && stat(runtime, &folder) == 0 && S_ISDIR(folder.st_mode)) {
        return std::string(runtime) + "/quillo-write.lock";
    }
    const char* temporary = std::getenv("TMPDIR");
    const std::string base = temporary != nullptr && *temporary == '/' ? temporary : "/tmp";
    // Per user, so that one user's lock file cannot block another's writes.
    return base + "/quillo-write-" + std::to_string(getuid()) + ".lock";
}

std::optional<WriteLock> WriteLock::Acquire(const std::string& device_path, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // O_NOFOLLOW: a link planted at the lock file's name must not make us
    // create or lock another file.
    const int file_fd = open(LockFilePath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file_fd >= 0 && !LockUntil(file_fd, deadline)) {
        close(file_fd);
        return std::nullopt;
    }
    // Only a character device is locked: the simulated keyboard's path and
    // anything that is not a device node stay untouched.
    int node_fd = -1;
    struct stat node {};
    if (stat(device_path.c_str(), &node) == 0 && S_ISCHR(node.st_mode)) {
        node_fd = open(device_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    if (node_fd >= 0 && !LockUntil(node_fd, deadline)) {
        close(node_fd);
        CloseIfOpen(file_fd);
        return std::nullopt;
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
