#include "device/remap_report.h"

RemapReport BuildRemapReport(const KeyCodeTable& table, int chunk) {
    RemapReport report{};
    const std::size_t offset = static_cast<std::size_t>(chunk) * ChunkLength;
    report[0] = RemapReportNumber;
    report[ChunkCommandByte] = ChunkCommand;
    report[ChunkOffsetByte] = static_cast<std::uint8_t>(offset);
    report[ChunkLengthByte] = ChunkLength;

    unsigned table_sum = 0;
    for (std::size_t i = 0; i < ChunkLength; ++i) {
        report[ChunkDataByte + i] = table[offset + i];
        table_sum += table[offset + i];
    }
    // The keyboard expects the table bytes counted twice: once as part of the
    // report and once more on their own. Byte 7 is still zero while summing.
    unsigned sum = table_sum;
    for (std::size_t i = 1; i < RemapReportSize; ++i) sum += report[i];
    report[ChecksumByte] = static_cast<std::uint8_t>(sum & 0xFFu);
    return report;
}
