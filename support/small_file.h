#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What reading a small file a person may have pointed us at gave.
struct SmallFile {
    enum class Kind { Read, Unreadable, Folder, NotRegularFile };
    Kind State = Kind::Read;
    int Error = 0;     // errno when Unreadable (ENOENT: there is no such file)
    std::string Text;  // when Read: at most max_bytes + 1 bytes
};

// Reads a regular file without ever blocking: opened O_NONBLOCK (a pipe would
// wait for a writer that may never come), a folder, pipe, device or socket is
// refused unread. One byte more than max_bytes is read, so that a Text longer
// than max_bytes tells an oversized file without reading it all.
SmallFile ReadSmallFile(const std::string& path, std::size_t max_bytes);

// What a reader calls the files it refuses unread, after "is a folder" and
// "is not a regular file".
struct SmallFileRefusalTexts {
    std::string_view AfterFolder;  // e.g. "; choose a key-map file"
    std::string_view AfterNotRegular;
};

// Why file was not read ("cannot be read: No such file or directory", "is a
// folder...", "is not a regular file..."); nothing when it was read.
std::optional<std::string> SmallFileRefusal(const SmallFile& file, const SmallFileRefusalTexts& texts);
