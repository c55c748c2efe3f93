#include "model/key_matrix.h"

namespace {

// Rows 6 and 7 hold no key anywhere, so the grids below list rows 0 to 5 only,
// one line per matrix column, exactly as the keyboard's factory tables read.
using FactoryGrid = std::array<std::array<std::uint8_t, 6>, MatrixColumns>;

constexpr KeyCodeTable TableFromGrid(const FactoryGrid& grid) {
    KeyCodeTable table{};
    for (int column = 0; column < MatrixColumns; ++column) {
        for (int row = 0; row < 6; ++row) {
            table[static_cast<std::size_t>(SlotAt(column, row))] =
                grid[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
        }
    }
    return table;
}

constexpr FactoryGrid StdGrid{{
    //  row 0 row 1 row 2 row 3 row 4 row 5
    {{41, 53, 43, 57, 161, 160}},   // column 0
    {{0, 30, 20, 249, 29, 163}},    // column 1
    {{58, 31, 248, 250, 27, 162}},  // column 2
    {{59, 32, 8, 251, 6, 0}},       // column 3
    {{60, 33, 21, 9, 25, 0}},       // column 4
    {{61, 34, 23, 10, 5, 44}},      // column 5
    {{62, 35, 28, 11, 17, 0}},      // column 6
    {{63, 36, 24, 13, 16, 0}},      // column 7
    {{64, 37, 12, 14, 54, 166}},    // column 8
    {{65, 38, 18, 15, 55, 0}},      // column 9
    {{66, 39, 19, 51, 56, 101}},    // column 10
    {{67, 45, 47, 52, 0, 0}},       // column 11
    {{68, 46, 48, 50, 0, 164}},     // column 12
    {{69, 42, 49, 40, 165, 175}},   // column 13
    {{70, 73, 76, 0, 0, 80}},       // column 14
    {{71, 74, 77, 0, 82, 81}},      // column 15
    {{72, 75, 78, 0, 0, 79}},       // column 16
    {{0, 83, 95, 92, 89, 98}},      // column 17
    {{0, 84, 96, 93, 90, 0}},       // column 18
    {{0, 85, 97, 94, 91, 99}},      // column 19
    {{0, 86, 87, 0, 0, 88}},        // column 20
}};

constexpr FactoryGrid FnGrid{{
    //  row 0 row 1 row 2 row 3 row 4 row 5
    {{210, 53, 100, 151, 152, 160}},  // column 0
    {{0, 220, 20, 249, 29, 209}},     // column 1
    {{200, 221, 248, 250, 27, 162}},  // column 2
    {{192, 222, 247, 251, 6, 0}},     // column 3
    {{199, 223, 21, 147, 25, 0}},     // column 4
    {{201, 224, 23, 10, 5, 146}},     // column 5
    {{177, 35, 28, 11, 17, 0}},       // column 6
    {{176, 36, 24, 148, 16, 0}},      // column 7
    {{179, 37, 12, 149, 54, 166}},    // column 8
    {{178, 38, 18, 15, 55, 0}},       // column 9
    {{181, 39, 19, 51, 56, 101}},     // column 10
    {{186, 45, 47, 52, 0, 0}},        // column 11
    {{185, 46, 48, 50, 0, 164}},      // column 12
    {{174, 42, 49, 40, 153, 175}},    // column 13
    {{70, 211, 234, 0, 0, 214}},      // column 14
    {{71, 208, 77, 0, 212, 213}},     // column 15
    {{72, 75, 78, 0, 0, 215}},        // column 16
    {{0, 83, 95, 92, 89, 98}},        // column 17
    {{0, 84, 96, 93, 90, 0}},         // column 18
    {{0, 85, 97, 94, 91, 99}},        // column 19
    {{0, 86, 87, 0, 0, 88}},          // column 20
}};

}  // namespace

const KeyCodeTable FactoryStdTable = TableFromGrid(StdGrid);
const KeyCodeTable FactoryFnTable = TableFromGrid(FnGrid);
