/*
 * Checks that what is written to descriptor 2 stays with HeldStderr until it is released or
 * destroyed. Each test sets up a StderrCapture before the HeldStderr, so the holder hands the
 * stream back to the capture's file, where the test can read it.
 */
#include "app/held_stderr.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Bypasses stdio's buffer, as a library that writes to the descriptor itself would.
void WriteToDescriptorTwo(std::string_view text) {
    ASSERT_EQ(write(STDERR_FILENO, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// Descriptor 2 pointed into a file of the test's own for its lifetime, so
// that what reaches "the real stderr" can be read back.
class StderrCapture {
public:
    StderrCapture() {
        // Text still buffered from before would otherwise end up in the capture file.
        std::fflush(stderr);
        m_Saved = dup(STDERR_FILENO);
        m_File = memfd_create("held-stderr-test", MFD_CLOEXEC);
        dup2(m_File, STDERR_FILENO);
    }
    ~StderrCapture() {
        std::fflush(stderr);
        // Comes after the flush, so that buffered text still goes to the file and not to the
        // restored stream.
        dup2(m_Saved, STDERR_FILENO);
        close(m_Saved);
        close(m_File);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string Text() const {
        std::string text;
        char buffer[4096];
        ssize_t got = 0;
        // pread leaves the file offset alone. Descriptor 2 shares that offset, so reading in
        // mid-test does not disturb where the next write lands.
        while ((got = pread(m_File, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0)
            text.append(buffer, static_cast<size_t>(got));
        return text;
    }

private:
    int m_Saved = -1;
    int m_File = -1;
};

TEST(HeldStderr, ReleaseAnswersWhatWasWrittenAndPutsTheStreamBack) {
    const StderrCapture real;
    WriteToDescriptorTwo("before\n");
    HeldStderr held;
    WriteToDescriptorTwo("error: from a library\n");
    std::fputs("through stdio\n", stderr);
    EXPECT_EQ(real.Text(), "before\n");
    EXPECT_EQ(held.Release(), "error: from a library\nthrough stdio\n");
    // The first Release has handed everything over, so a second finds nothing.
    EXPECT_EQ(held.Release(), "");
    WriteToDescriptorTwo("after\n");
    EXPECT_EQ(real.Text(), "before\nafter\n");
}

TEST(HeldStderr, PassesOnWhatWasHeldWhenItEndsUnreleased) {
    const StderrCapture real;
    {
        const HeldStderr held;
        // More than a pipe would take without a reader.
        WriteToDescriptorTwo(std::string(200000, 'x') + "\n");
        WriteToDescriptorTwo("Qt's warning\n");
        EXPECT_EQ(real.Text(), "");
    }
    EXPECT_EQ(real.Text(), std::string(200000, 'x') + "\nQt's warning\n");
}

}  // namespace
