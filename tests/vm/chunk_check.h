#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The keyboard's own view of a table chunk, written apart from the program's
// report builder so that the VM test does not check the program against itself.

// Empty when `data` (report number first, `size` bytes) is a well-formed
// chunk that may come after the chunk before it, else a short reason. A table
// may start over with chunk 0 at any time; chunks 1 and 2 must follow in order.
std::string CheckChunk(const std::uint8_t* data, std::size_t size, int next_chunk);

// The same for the data stage of a USB SET_REPORT: the report number travels
// in the request's wValue, so `data` holds only the report's 64 data bytes.
std::string CheckChunkData(const std::uint8_t* data, std::size_t size, int next_chunk);

// The chunk (0, 1 or 2) of a report that CheckChunk accepted.
int ChunkIndex(const std::uint8_t* data);
// The same for data that CheckChunkData accepted.
int ChunkIndexOfData(const std::uint8_t* data);

// Bytes as lowercase hexadecimal digits, for the peers' records.
std::string Hex(const std::uint8_t* data, std::size_t size);
