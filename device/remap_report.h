#pragma once

#include <array>
#include <cstdint>

#include "model/key_matrix.h"

// The wire format: a table travels as three 64-byte feature reports, each
// preceded by the report number for the set-feature call (65 bytes in all).
// Over USB the kernel moves the number 0 into SET_REPORT's wValue, so the
// keyboard receives only the 64 data bytes; the call still answers 65.
inline constexpr std::size_t RemapReportSize = 65;
inline constexpr std::uint8_t RemapReportNumber = 0x00;  // the keyboard uses no report ids
inline constexpr std::uint8_t ChunkCommand = 0x68;       // "here is a piece of a key table"
inline constexpr std::uint8_t ChunkLength = 56;          // table bytes per report
inline constexpr int ChunkCount = 3;                     // 3 x 56 = 168 slots
inline constexpr std::size_t ChunkCommandByte = 1;
inline constexpr std::size_t ChunkOffsetByte = 3;
inline constexpr std::size_t ChunkLengthByte = 5;
inline constexpr std::size_t ChecksumByte = 7;
inline constexpr std::size_t ChunkDataByte = 9;  // table bytes occupy 9 to 64

static_assert(ChunkLength * ChunkCount == MatrixSlotCount);
static_assert(ChunkDataByte + ChunkLength == RemapReportSize);

using RemapReport = std::array<std::uint8_t, RemapReportSize>;

// Report of chunk 0, 1 or 2 of the table, checksum included; any other
// chunk throws std::out_of_range.
RemapReport BuildRemapReport(const KeyCodeTable& table, int chunk);
