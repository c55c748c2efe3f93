#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The keyboard addresses its keys as a switch matrix of 21 columns by 8 rows.
// A slot is column * 8 + row; -1 is only ever the answer of a failed lookup.
using MatrixSlot = int;

inline constexpr int MatrixColumns = 21;
inline constexpr int MatrixRows = 8;
inline constexpr std::size_t MatrixSlotCount = MatrixColumns * MatrixRows;  // 168
inline constexpr MatrixSlot NoSlot = -1;

constexpr MatrixSlot SlotAt(int column, int row) { return column * MatrixRows + row; }

// One device key code per matrix slot; 0 means no key. A layer is one table.
using KeyCodeTable = std::array<std::uint8_t, MatrixSlotCount>;

// The keyboard's factory layers, the same for every layout size.
extern const KeyCodeTable FactoryStdTable;
extern const KeyCodeTable FactoryFnTable;
