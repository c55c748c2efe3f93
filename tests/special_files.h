#pragma once

// Files that a save must not replace, made in a test's scratch folder, for
// the tests of Save Map and Export Picture. Each answers the path to save to.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "tests/scratch_folder.h"

// Debian's "nobody", the other user of the tests that run as root.
inline constexpr uid_t NobodyUser = 65534;

inline std::string MakeFifo(const ScratchFolder& folder, const std::string& name) {
    const std::string path = folder.File(name);
    if (mkfifo(path.c_str(), 0666) != 0) throw std::runtime_error("mkfifo " + path + " failed");
    return path;
}

// A Unix socket's file, left behind by a socket that is gone.
inline std::string MakeSocketFile(const ScratchFolder& folder, const std::string& name) {
    const std::string path = folder.File(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);
    if (!bound) throw std::runtime_error("cannot bind a socket at " + path);
    return path;
}

inline std::string MakeReadOnlyFile(const ScratchFolder& folder, const std::string& name) {
    const std::string path = folder.Write(name, "old contents");
    if (chmod(path.c_str(), 0444) != 0) throw std::runtime_error("chmod " + path + " failed");
    return path;
}

// A link to a null device. Root gets a device node of the test's own, so
// that a save that wrongly replaces it cannot take the system's /dev/null;
// another user cannot replace /dev/null.
inline std::string MakeLinkToANullDevice(const ScratchFolder& folder, const std::string& name) {
    std::string device = "/dev/null";
    if (geteuid() == 0) {
        device = folder.File("null");
        if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) throw std::runtime_error("mknod failed");
    }
    const std::string path = folder.File(name);
    if (symlink(device.c_str(), path.c_str()) != 0) throw std::runtime_error("symlink " + path + " failed");
    return path;
}

// A file anyone may write that belongs to nobody; only root can make one.
inline std::string MakeAnotherUsersFile(const ScratchFolder& folder, const std::string& name) {
    const std::string path = folder.Write(name, "old contents");
    if (chmod(path.c_str(), 0666) != 0 || chown(path.c_str(), NobodyUser, NobodyUser) != 0) {
        throw std::runtime_error("cannot give " + path + " to nobody");
    }
    return path;
}

// That the file at path is still the one stat found before: the same inode,
// mode, owner and size.
inline void ExpectSameFile(const std::string& path, const struct stat& before) {
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0) << path;
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_size, before.st_size);
}
