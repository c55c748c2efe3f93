#pragma once

#include <string>
#include <string_view>

// Writes contents to path through a temporary file in the same folder, so an
// existing file is replaced whole or left as it was, and a failed write leaves
// nothing behind. A symbolic link is followed to the file it finally names
// (which may not exist yet); a replaced file keeps its permission bits, a new
// one gets 0666 less the umask. Answers 0, or the errno of the failure.
// Callers check first that path names a file, not a folder.
int WriteFileAtomically(const std::string& path, std::string_view contents);
