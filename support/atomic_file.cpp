#include "support/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <random>

#include "support/file_descriptor.h"
#include "support/held_signals.h"

namespace {

// Follows symbolic links from path to the name that is finally written, which
// need not exist yet (a dangling link names a file to create). Saving must
// write through a link, not replace it with a plain file.
std::filesystem::path FinalLinkTarget(const std::filesystem::path& path, int& error) {
    constexpr int MaxLinks = 40;  // the kernel's own limit before ELOOP
    std::filesystem::path current = path;
    for (int followed = 0; followed <= MaxLinks; ++followed) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length = readlink(current.c_str(), link.data(), link.size());
        if (length < 0) {
            error = errno;
            return current;
        }
        if (static_cast<std::size_t>(length) == link.size()) continue;  // grew meanwhile: read it again
        link.resize(static_cast<std::size_t>(length));
        const std::filesystem::path next(link);
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    error = ELOOP;
    return current;
}

constexpr std::string_view TemporaryPrefix = ".quillo-";
constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t TemporaryLetters = 6;
// Older than this, a temporary file is no write under way.
constexpr std::time_t StaleAfterSeconds = 60;

bool IsTemporaryName(std::string_view name) {
    if (name.size() != TemporaryPrefix.size() + TemporaryLetters || name.substr(0, TemporaryPrefix.size()) != TemporaryPrefix) {
        return false;
    }
    return name.substr(TemporaryPrefix.size()).find_first_not_of(Letters) == std::string_view::npos;
}

// Creates an empty file of a fresh name in folder, mode 0666 less the umask.
// The name is short and unrelated to the target's, so that any legal target
// name works.
FileDescriptor CreateTemporary(const std::filesystem::path& folder, std::string& name, int& error) {
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, Letters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string leaf(TemporaryPrefix);
        for (std::size_t k = 0; k < TemporaryLetters; ++k) leaf += Letters[pick(random)];
        name = (folder / leaf).string();
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return FileDescriptor(fd);
        if (errno != EEXIST) break;
    }
    error = errno;
    return FileDescriptor(-1);
}

int Failed(int error) { return error != 0 ? error : EIO; }

}  // namespace

int WriteFileAtomically(const std::string& path, std::string_view contents, LinkAtPath links) {
    return WriteFilesAtomically({{path, contents}}, links);
}

int WriteFilesAtomically(const std::vector<FileContents>& files, LinkAtPath links, std::size_t* failed,
                         Durability durability) {
    const bool synced = durability == Durability::Synced;
    const auto failing = [failed](std::size_t index, int error) {
        if (failed != nullptr) *failed = index;
        return error;
    };
    struct Pending {
        std::filesystem::path Target;
        std::string Temporary;
    };
    std::vector<Pending> pending;
    const auto remove_temporaries = [&pending] {
        for (const Pending& file : pending) unlink(file.Temporary.c_str());
    };
    const HeldSignals held;
    std::filesystem::path folder;
    for (const FileContents& wanted : files) {
        int error = 0;
        const std::filesystem::path target =
            links == LinkAtPath::Follow ? FinalLinkTarget(wanted.Path, error) : std::filesystem::path(wanted.Path);
        if (error != 0) {
            remove_temporaries();
            return failing(pending.size(), Failed(error));
        }
        folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");

        // A file that is replaced keeps its permissions; a new one gets the umask's.
        // lstat: where links are replaced, a link's target lends nothing.
        std::optional<mode_t> kept_mode;
        struct stat existing {};
        if (lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) kept_mode = existing.st_mode & 07777;

        std::string temporary;
        FileDescriptor file = CreateTemporary(folder, temporary, error);
        if (file.Get() < 0) {
            remove_temporaries();
            return failing(pending.size(), Failed(error));
        }
        pending.push_back({target, temporary});
        if (kept_mode && fchmod(file.Get(), *kept_mode) != 0) error = errno;
        std::size_t written = 0;
        while (error == 0 && written < wanted.Contents.size()) {
            const ssize_t n = write(file.Get(), wanted.Contents.data() + written, wanted.Contents.size() - written);
            if (n < 0) {
                if (errno == EINTR) continue;
                error = Failed(errno);
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        // The data (and the size that finds it) before the name: a rename
        // that reaches the disk before its file's data would name an empty file.
        if (error == 0 && synced && fdatasync(file.Get()) != 0) error = Failed(errno);
        if (file.Close() != 0 && error == 0) error = Failed(errno);
        if (error != 0) {
            remove_temporaries();
            return failing(pending.size() - 1, error);
        }
    }
    for (std::size_t k = 0; k < pending.size(); ++k) {
        if (std::rename(pending[k].Temporary.c_str(), pending[k].Target.c_str()) != 0) {
            const int error = Failed(errno);
            for (std::size_t later = k; later < pending.size(); ++later) unlink(pending[later].Temporary.c_str());
            return failing(k, error);
        }
    }
    if (pending.empty() || !synced) return 0;
    // The renames live in the folder: sync it too, or a crash may bring back the old files.
    if (const int error = SyncFolder(folder.string()); error != 0) return failing(pending.size(), error);
    return 0;
}

int SyncFolder(const std::string& folder) {
    const FileDescriptor directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder one may write but not read cannot be opened; the renames stand all the same.
    if (directory.Get() >= 0 && fsync(directory.Get()) != 0 && errno != EINVAL) return Failed(errno);
    return 0;
}

int SyncFileData(const std::string& path) {
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) return Failed(errno);
    if (fdatasync(file.Get()) != 0) return Failed(errno);
    return 0;
}

void RemoveStaleTemporaries(const std::string& folder) {
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return;
    const std::time_t now = std::time(nullptr);
    const int folder_fd = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
        if (!IsTemporaryName(entry->d_name)) continue;
        struct stat info {};
        if (fstatat(folder_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
        if (now - info.st_mtime < StaleAfterSeconds) continue;
        unlinkat(folder_fd, entry->d_name, 0);
    }
    closedir(listing);
}

std::optional<std::string> ReplaceRefusal(const std::string& path) {
    const auto cannot_write = [](int error) { return std::string("cannot be written: ") + std::strerror(error); };
    struct stat target {};
    if (stat(path.c_str(), &target) != 0) return std::nullopt;  // a new file, or the write tells why not
    if (S_ISDIR(target.st_mode)) return cannot_write(EISDIR);
    if (!S_ISREG(target.st_mode)) return "is not a regular file (a pipe, socket or device); give the name of a file";
    if (target.st_uid != geteuid()) {
        return "belongs to another user; a file saved in its place would be this user's, not theirs";
    }
    // Root may write any file, but a file without write bits is read-only to its owner's mind.
    if ((target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return cannot_write(EACCES);
    if (access(path.c_str(), W_OK) != 0) return cannot_write(errno);
    return std::nullopt;
}
