#include "tests/vm/chunk_check.h"

#include <algorithm>

namespace {

constexpr std::size_t WireSize = 65;  // report number, then the 64-byte feature report
constexpr std::size_t DataSize = WireSize - 1;
constexpr std::uint8_t ReportNumber = 0;      // the keyboard has no report ids
constexpr std::uint8_t TableCommand = 0x68;   // "here is a piece of a key table"
constexpr std::uint8_t TableChunkBytes = 56;  // table bytes per report
constexpr std::size_t OffsetAt = 3;           // where in the table the chunk goes
constexpr std::size_t LengthAt = 5;           // how many table bytes it carries
constexpr std::size_t ChecksumAt = 7;
constexpr std::size_t TableDataStart = 9;  // table bytes sit at 9 to 64
constexpr std::size_t ReservedAt[] = {2, 4, 6, 8};
constexpr std::uint8_t ChunkOffsets[] = {0, 56, 112};

}  // namespace

std::string CheckChunk(const std::uint8_t* data, std::size_t size, int next_chunk) {
    if (size != WireSize) return "size-" + std::to_string(size);
    if (data[0] != ReportNumber) return "report-number-byte";
    if (data[1] != TableCommand) return "command";
    for (std::size_t at : ReservedAt) {
        if (data[at] != 0) return "reserved-byte-" + std::to_string(at);
    }
    bool known_offset = false;
    for (std::uint8_t offset : ChunkOffsets) known_offset = known_offset || data[OffsetAt] == offset;
    if (!known_offset) return "offset";
    if (data[LengthAt] != TableChunkBytes) return "length";
    // Bytes 1..64 with the checksum itself as zero, and the table bytes once more.
    unsigned sum = 0;
    for (std::size_t i = 1; i < WireSize; ++i) sum += i == ChecksumAt ? 0 : data[i];
    for (std::size_t i = TableDataStart; i < WireSize; ++i) sum += data[i];
    if ((sum & 0xFFu) != data[ChecksumAt]) return "checksum";
    const int chunk = ChunkIndex(data);
    if (chunk != 0 && chunk != next_chunk) return "chunk-order";
    return {};
}

int ChunkIndex(const std::uint8_t* data) { return data[OffsetAt] / TableChunkBytes; }

std::string CheckChunkData(const std::uint8_t* data, std::size_t size, int next_chunk) {
    if (size != DataSize) return "size-" + std::to_string(size);
    std::uint8_t report[WireSize] = {ReportNumber};
    std::copy(data, data + DataSize, report + 1);
    return CheckChunk(report, WireSize, next_chunk);
}

int ChunkIndexOfData(const std::uint8_t* data) { return data[OffsetAt - 1] / TableChunkBytes; }

std::string Hex(const std::uint8_t* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 0x0F];
    }
    return text;
}
