#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "support/atomic_file.h"
#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

std::size_t EntriesIn(const fs::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(folder)) ++count;
    return count;
}

// Files of one write take their places in order, and one that cannot leaves
// the ones after it as they were, with no temporary file behind.
TEST(WriteFilesAtomically, ReplacesInOrderAndStopsAtTheFirstThatCannotTakeItsPlace) {
    ScratchFolder folder;
    const std::string first = folder.Write("first", "old first");
    const std::string second = folder.Write("second", "old second");
    ASSERT_EQ(chmod(first.c_str(), 0640), 0);
    std::size_t failed = 99;
    EXPECT_EQ(WriteFilesAtomically({{first, "new first"}, {second, "new second"}}, LinkAtPath::Replace, &failed), 0);
    EXPECT_EQ(ReadFile(first), "new first");
    EXPECT_EQ(ReadFile(second), "new second");
    EXPECT_EQ(fs::status(first).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write |
                                                                    fs::perms::group_read);
    EXPECT_EQ(EntriesIn(folder.Path()), 2u);

    // A folder where the third should go: the first two are new, the third
    // and the fourth are not written.
    const std::string third = folder.File("third");
    const std::string fourth = folder.Write("fourth", "old fourth");
    fs::create_directory(third);
    folder.Write("third/inside", "x");
    EXPECT_NE(WriteFilesAtomically({{first, "1"}, {second, "2"}, {third, "3"}, {fourth, "4"}}, LinkAtPath::Replace,
                                   &failed),
              0);
    EXPECT_EQ(failed, 2u);
    EXPECT_EQ(ReadFile(first), "1");
    EXPECT_EQ(ReadFile(second), "2");
    EXPECT_TRUE(fs::is_directory(third));
    EXPECT_EQ(ReadFile(fourth), "old fourth");
    EXPECT_EQ(EntriesIn(folder.Path()), 4u) << "a temporary file was left behind";

    // A file that cannot be made: nothing is replaced.
    EXPECT_NE(WriteFilesAtomically({{first, "a"}, {folder.File("no/such/folder/f"), "b"}}, LinkAtPath::Replace, &failed),
              0);
    EXPECT_EQ(failed, 1u);
    EXPECT_EQ(ReadFile(first), "1");
    EXPECT_EQ(EntriesIn(folder.Path()), 4u);
}

}  // namespace
