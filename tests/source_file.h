#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

// A file of the source tree (QUILLO_SOURCE_DIR), for tests that hold the
// documentation against the program.
inline std::string ReadSourceFile(const std::string& relative_path) {
    std::ifstream in(std::string(QUILLO_SOURCE_DIR) + "/" + relative_path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << relative_path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
