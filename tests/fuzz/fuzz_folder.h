#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

// A folder of the fuzzer's own under /tmp (pattern ends in XXXXXX), made on
// first use and removed at exit; the same path on every call.
inline const std::string& FuzzFolder(const char* pattern) {
    static std::string folder;
    if (folder.empty()) {
        std::string name = pattern;
        if (mkdtemp(name.data()) == nullptr) __builtin_trap();
        folder = name;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
    }
    return folder;
}

// Writes text as the whole of the file at path (a fuzz input must land whole).
inline void PutFuzzFile(const std::string& path, std::string_view text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file) __builtin_trap();
}
