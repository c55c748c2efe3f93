/*
 * Checks the 65-byte report that carries one 56-byte third of a key table behind nine header
 * bytes. Checksums are compared with fixed numbers, so a change in the way they are summed cannot
 * go unnoticed. The other tests cover the layout, chunk numbers out of range and the wrap at 256.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "device/remap_report.h"

namespace {

struct ChecksumCase {
    const char* Name;
    KeyCodeTable Table;
    std::uint8_t Expected[3];
};

KeyCodeTable Filled(std::uint8_t value) {
    KeyCodeTable table;
    table.fill(value);
    return table;
}

TEST(RemapReport, ChecksumsOfKnownTables) {
    // For zeros only the header counts: 0x68 + 0x38 = 0xA0, plus the offset 0x38 gives 0xD8, plus
    // 0x70 instead gives 0x110, cut to 0x10.
    const ChecksumCase cases[] = {
        {"zeros", Filled(0), {0xA0, 0xD8, 0x10}},
        {"factory standard", FactoryStdTable, {0x10, 0xA2, 0xDE}},
        {"factory Fn", FactoryFnTable, {0x3E, 0xE0, 0x62}},
        {"all 0xFF", Filled(0xFF), {0x30, 0x68, 0xA0}},
    };
    for (const ChecksumCase& c : cases) {
        for (int chunk = 0; chunk < ChunkCount; ++chunk) {
            EXPECT_EQ(BuildRemapReport(c.Table, chunk)[ChecksumByte], c.Expected[chunk])
                << c.Name << ", chunk " << chunk;
        }
    }
}

TEST(RemapReport, LayoutOfEveryChunk) {
    for (int chunk = 0; chunk < ChunkCount; ++chunk) {
        RemapReport report = BuildRemapReport(FactoryStdTable, chunk);
        ASSERT_EQ(report.size(), 65u);
        // Byte 7, the checksum, is compared with itself here; its value is tested above.
        const std::uint8_t header[9] = {0x00, 0x68,      0x00, static_cast<std::uint8_t>(56 * chunk), 0x00, 0x38,
                                        0x00, report[7], 0x00};
        for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(report[i], header[i]) << "chunk " << chunk << " byte " << i;
        for (std::size_t i = 0; i < 56; ++i) {
            EXPECT_EQ(report[9 + i], FactoryStdTable[56 * static_cast<std::size_t>(chunk) + i]);
        }
    }
}

TEST(RemapReport, ChunkOutsideTheTableIsRefused) {
    // -1 and 3 lie just outside the valid 0 to 2.
    for (int chunk : {-1, 3, 4, -1000000})
        EXPECT_THROW(BuildRemapReport(FactoryStdTable, chunk), std::out_of_range) << chunk;
}

TEST(RemapReport, ChunkOneOfFactoryStandardTable) {
    RemapReport report = BuildRemapReport(FactoryStdTable, 1);
    const std::uint8_t header[9] = {0x00, 0x68, 0x00, 0x38, 0x00, 0x38, 0x00, 0xA2, 0x00};
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(report[i], header[i]) << "byte " << i;
    // Slot 56 is "F6" (63), the first table byte of chunk 1.
    EXPECT_EQ(report[9], 63);
}

TEST(RemapReport, ChecksumCountsTableBytesTwiceAndWraps) {
    // One non-zero table byte moves the checksum by twice its value.
    KeyCodeTable table{};
    // Slot 122 belongs to chunk 2: 0x10 + 0x102 = 0x112, cut to 0x12. Chunk 0 keeps its checksum
    // for zeros.
    table[112 + 10] = 0x81;
    EXPECT_EQ(BuildRemapReport(table, 2)[ChecksumByte], static_cast<std::uint8_t>(0x10 + 2 * 0x81));
    EXPECT_EQ(BuildRemapReport(table, 0)[ChecksumByte], 0xA0);
}

}  // namespace
