#include "app/backing_store_warm_up.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// Memory shared the way the X server shares a window's pixels: a file in
// memory, mapped shared, none of it touched yet.
class SharedPixels : public testing::Test {
protected:
    void SetUp() override {
        m_Page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        m_Size = 3 * 1024 * 1024 + 3 * m_Page;
        m_File = memfd_create("backing-store-warm-up-test", MFD_CLOEXEC);
        ASSERT_GE(m_File, 0);
        ASSERT_EQ(ftruncate(m_File, static_cast<off_t>(m_Size)), 0);
        void* mapped = mmap(nullptr, m_Size, PROT_READ | PROT_WRITE, MAP_SHARED, m_File, 0);
        ASSERT_NE(mapped, MAP_FAILED);
        m_Bytes = static_cast<unsigned char*>(mapped);
#ifdef MADV_POPULATE_WRITE
        if (madvise(m_Bytes, m_Page, MADV_POPULATE_WRITE) != 0 && errno == EINVAL) {
            GTEST_SKIP() << "the kernel cannot fault pages in for writing ahead (before Linux 5.14)";
        }
#else
        GTEST_SKIP() << "the C library does not name MADV_POPULATE_WRITE";
#endif
    }
    void TearDown() override {
        if (m_Bytes != nullptr) munmap(m_Bytes, m_Size);
        if (m_File >= 0) close(m_File);
    }

    // Which pages are in memory.
    std::vector<bool> Resident() const {
        std::vector<unsigned char> pages((m_Size + m_Page - 1) / m_Page);
        EXPECT_EQ(mincore(m_Bytes, m_Size, pages.data()), 0);
        std::vector<bool> resident;
        for (unsigned char page : pages) resident.push_back((page & 1) != 0);
        return resident;
    }

    std::size_t m_Page = 0;
    std::size_t m_Size = 0;
    int m_File = -1;
    unsigned char* m_Bytes = nullptr;
};

TEST_F(SharedPixels, EveryPageOfThePixelsIsInMemoryAfterwardsWithItsContentsAsTheyWere) {
    // Painted bytes before the warm-up (the first page, made resident by the
    // check above, and one in the middle) keep their values; the pixels start
    // and end inside a page, as an image's rows need not fill whole pages.
    const std::size_t middle = m_Size / 2 + 17;
    m_Bytes[5] = 0xa5;
    m_Bytes[middle] = 0x5a;
    const std::size_t from = 3, length = m_Size - from - 100;
    std::vector<bool> before = Resident();
    EXPECT_LT(std::count(before.begin(), before.end(), true), 4);
    { const BackingStoreWarmUp warm_up(m_Bytes + from, length); }
    const std::vector<bool> after = Resident();
    EXPECT_EQ(std::count(after.begin(), after.end(), false), 0);
    std::vector<unsigned char> expected(m_Size, 0);
    expected[5] = 0xa5;
    expected[middle] = 0x5a;
    EXPECT_EQ(std::memcmp(m_Bytes, expected.data(), m_Size), 0);
}

TEST_F(SharedPixels, NothingToWarmIsNoWork) {
    { const BackingStoreWarmUp none(nullptr, m_Size), empty(m_Bytes, 0); }
    const std::vector<bool> after = Resident();
    EXPECT_LT(std::count(after.begin(), after.end(), true), 2);
}

}  // namespace
