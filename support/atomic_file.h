#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a symbolic link at the path written means.
enum class LinkAtPath {
    Follow,   // a file the user chose: written through the link, to the file it finally names
    Replace,  // a file of the program's own (a record): the link itself is replaced, never followed
};

// Writes contents to path through a temporary file in the same folder, so an
// existing file is replaced whole or left as it was, and a failed write leaves
// nothing behind, Ctrl+C included (SIGINT, SIGTERM and SIGHUP wait until the
// temporary file is gone). A replaced file keeps its permission bits, a new
// one gets 0666 less the umask. Answers 0, or the errno of the failure.
// Callers check first that path names a file, not a folder.
int WriteFileAtomically(const std::string& path, std::string_view contents, LinkAtPath links = LinkAtPath::Follow);

// One file of WriteFilesAtomically.
struct FileContents {
    std::string Path;
    std::string_view Contents;
};

// Writes files of one folder as WriteFileAtomically writes one, with one sync
// of each file's data and one of the folder: every file goes to a temporary
// file and is synced first, then each takes its place in the order given,
// then the folder is synced. A crash leaves each file old or new, and a file
// new only if every one before it took its place too (until the folder's
// sync, the renames reach the disk in no promised order). Stops at the first
// failure (later files stay as they were). Answers 0 or its errno, and sets
// failed (when given) to the index of the file it was about (files.size()
// for the folder's sync).
// With Durability::NamesLater nothing is synced: the caller syncs the folder
// (SyncFolder) when the names must last, and until the files' data reaches
// the disk on its own, a power failure may leave them empty. For files that
// are written whole again soon after, where an empty one reads as damaged.
enum class Durability { Synced, NamesLater };
int WriteFilesAtomically(const std::vector<FileContents>& files, LinkAtPath links = LinkAtPath::Follow,
                         std::size_t* failed = nullptr, Durability durability = Durability::Synced);

// Makes the names in folder last: the renames and removals made in it so far
// reach the disk. Answers 0 or the errno; a folder one may write but not read
// (which cannot be opened) answers 0, its names standing all the same.
int SyncFolder(const std::string& folder);
// Makes the data of the file at path (never through a link) last. Answers 0 or the errno.
int SyncFileData(const std::string& path);

// Why the file at path must not be replaced by a new one written in its
// place, in the words after "PATH: "; nothing when path is free or names a
// regular file of this user's that may be written, as cp would write into
// it. A replacement would turn a pipe, a socket or a device (also one reached
// through a link) into a regular file, a read-only file (root's too) into a
// writable one, and another user's file into this user's. Path is followed
// through links, as WriteFileAtomically follows them.
std::optional<std::string> ReplaceRefusal(const std::string& path);

// Removes what writes killed outright (SIGKILL, a crash) left in folder: the
// temporary files of WriteFileAtomically that belong to this user and have
// not changed for a minute (a write under way now is younger). Links,
// folders and other names are left alone.
void RemoveStaleTemporaries(const std::string& folder);
