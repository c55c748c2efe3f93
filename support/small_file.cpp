/*
 * Reads a file into memory up to a limit and judges its type on the open descriptor, not on the
 * path, so that the file checked is the file read. Refusals come back as a state in the result,
 * which SmallFileRefusal puts into words.
 */
#include "support/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/file_descriptor.h"

SmallFile ReadSmallFile(const std::string& path, std::size_t max_bytes) {
    SmallFile result;
    auto unreadable = [&result](int code) {
        result.State = SmallFile::Kind::Unreadable;
        // An Error of 0 would say that nothing went wrong, so EIO takes its place.
        result.Error = code != 0 ? code : EIO;
        return result;
    };
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) return unreadable(errno);
    struct stat info {};
    if (fstat(file.Get(), &info) != 0) return unreadable(errno);
    if (S_ISDIR(info.st_mode)) {
        result.State = SmallFile::Kind::Folder;
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.State = SmallFile::Kind::NotRegularFile;
        return result;
    }
    result.Text.assign(max_bytes + 1, '\0');
    std::size_t filled = 0;
    while (filled < result.Text.size()) {
        // One read may give less than asked for, so each goes on where the last ended, until the
        // buffer is full or 0 marks the end.
        const ssize_t n = read(file.Get(), result.Text.data() + filled, result.Text.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return unreadable(errno);
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    // Drops the unused zero bytes of the buffer.
    result.Text.resize(filled);
    return result;
}

std::optional<std::string> SmallFileRefusal(const SmallFile& file, const SmallFileRefusalTexts& texts) {
    switch (file.State) {
    case SmallFile::Kind::Read: return std::nullopt;
    case SmallFile::Kind::Unreadable: return std::string("cannot be read: ") + std::strerror(file.Error);
    case SmallFile::Kind::Folder: return "is a folder" + std::string(texts.AfterFolder);
    case SmallFile::Kind::NotRegularFile: return "is not a regular file" + std::string(texts.AfterNotRegular);
    }
    return std::nullopt;
}
