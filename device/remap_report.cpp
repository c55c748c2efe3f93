#include "device/remap_report.h"

#include <stdexcept>
#include <string>

RemapReport BuildRemapReport(const KeyCodeTable& table, int chunk) {
    // A chunk outside the table would read past it; callers count 0 to 2.
    if (chunk < 0 || chunk >= ChunkCount) {
        throw std::out_of_range("BuildRemapReport: chunk " + std::to_string(chunk) + " is not 0, 1 or 2");
    }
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
