#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "device/hid_platform.h"

// One writer of a table at a time, across processes: two Quillo processes
// writing at once would interleave their reports and leave the keyboard with
// chunks of two tables. A writer holds an exclusive flock on a lock file in
// $XDG_RUNTIME_DIR (else the temporary folder) and, where this user can open
// it, on the device node too (which also keeps out other tools that lock it).
// Without a runtime folder the lock file is in a folder of this user's own,
// TMPDIR's (else /tmp's) quillo-UID, created 0700; a folder there that is a
// link, another user's or open to others is refused, never used or skipped.
class WriteLock {
public:
    // How long a second writer waits before it gives up.
    static constexpr std::chrono::milliseconds Patience{1000};

    // The lock for writing through device_path; nothing when another writer
    // still held it after `patience` (failure, when given, gets code 0), or
    // when the lock cannot be had at all: then failure receives why, with
    // what to do, and nothing may be written.
    static std::optional<WriteLock> Acquire(const std::string& device_path,
                                            std::chrono::milliseconds patience = Patience, HidError* failure = nullptr);
    // Where the lock file lives.
    static std::string LockFilePath();
    // Whether a writer holds the lock file now (a write is under way); false
    // when none does or it cannot be told. Takes nothing for longer than the
    // look.
    static bool HeldNow();

    WriteLock(WriteLock&& other) noexcept;
    WriteLock& operator=(WriteLock&& other) noexcept;
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    ~WriteLock();

private:
    WriteLock(int file_fd, int node_fd) : m_FileFd(file_fd), m_NodeFd(node_fd) {}

    int m_FileFd = -1;
    int m_NodeFd = -1;
};
