/*
 * Ties the control ids of a page's two key groups to one key index, and records for each index the
 * caption and the sizes that hide the key. An id from either group goes through KeyOfControlId to
 * a group and an index. From there the index is the common handle: PageRemapKeys uses it as a
 * place in its array, InCompactSet as a member of a set. The data is constant, so no call has to
 * come before another.
 */
#include "layouts/page_key_table.h"

namespace {

// The empty set: SetHas finds no bit in it, so IsHiddenOn is false for every size.
constexpr SizeSet Never = 0;
constexpr SizeSet On61 = SizeBit(LayoutSize::Key61);
// Used by Menu (82) alone, which is hidden on 98Key but stays on 61Key.
constexpr SizeSet On98 = SizeBit(LayoutSize::Key98);
// The bit is the enum position: Key98 is 2 and Key61 is 4, so this is 4 + 16 = 20.
constexpr SizeSet On98And61 = SizeBit(LayoutSize::Key98) | SizeBit(LayoutSize::Key61);
// NumLk and the sixteen keypad keys carry this set, so 87Key hides 17 keys.
constexpr SizeSet On87And61 = SizeBit(LayoutSize::Key87) | SizeBit(LayoutSize::Key61);

// index, before id, after id, caption, hidden on, keypad.
// The keypad keys (85 to 100) share captions with the main block and resolve
// through the "PAD" labels.
constexpr std::array<PageKey, PageKeyCount> Keys{{
    {0, 1001, 1006, "Esc", On61, false},
    {1, 1002, 1007, "F1", On61, false},
    {2, 1003, 1008, "F2", On61, false},
    {3, 1004, 1009, "F3", On61, false},
    {4, 1005, 1010, "F4", On61, false},
    {5, 1014, 1022, "F5", On61, false},
    {6, 1015, 1023, "F6", On61, false},
    {7, 1016, 1024, "F7", On61, false},
    {8, 1017, 1025, "F8", On61, false},
    {9, 1018, 1026, "F9", On61, false},
    {10, 1019, 1027, "F10", On61, false},
    {11, 1020, 1028, "F11", On61, false},
    {12, 1021, 1029, "F12", On61, false},
    {13, 1035, 1123, "\u00B7", Never, false},
    {14, 1036, 1124, "1", Never, false},
    {15, 1037, 1125, "2", Never, false},
    {16, 1038, 1126, "3", Never, false},
    {17, 1039, 1127, "4", Never, false},
    {18, 1040, 1128, "5", Never, false},
    {19, 1041, 1129, "6", Never, false},
    {20, 1042, 1130, "7", Never, false},
    {21, 1043, 1131, "8", Never, false},
    {22, 1044, 1132, "9", Never, false},
    {23, 1045, 1133, "0", Never, false},
    {24, 1046, 1134, "-", Never, false},
    {25, 1047, 1135, "=", Never, false},
    {26, 1048, 1136, "<--", Never, false},
    {27, 1049, 1137, "Ins", On98And61, false},
    {28, 1050, 1138, "Home", On98And61, false},
    {29, 1051, 1139, "Page Up", On98And61, false},
    {30, 1052, 1140, "Del", On98And61, false},
    {31, 1053, 1141, "End", On98And61, false},
    {32, 1054, 1142, "Page Down", On98And61, false},
    {33, 1055, 1143, "Left", On61, false},
    {34, 1056, 1144, "Down", On61, false},
    {35, 1057, 1145, "Right", On61, false},
    {36, 1058, 1146, "Up", On61, false},
    {37, 1059, 1147, "Tab", Never, false},
    {38, 1060, 1148, "Q", Never, false},
    {39, 1061, 1149, "W", Never, false},
    {40, 1062, 1150, "E", Never, false},
    {41, 1063, 1151, "R", Never, false},
    {42, 1064, 1152, "T", Never, false},
    {43, 1065, 1153, "Y", Never, false},
    {44, 1066, 1154, "U", Never, false},
    {45, 1067, 1155, "I", Never, false},
    {46, 1068, 1156, "O", Never, false},
    {47, 1069, 1157, "P", Never, false},
    {48, 1070, 1158, "NumLk", On87And61, false},
    {49, 1071, 1159, "]", Never, false},
    {50, 1072, 1160, "\\", Never, false},
    {51, 1073, 1161, "Caps", Never, false},
    {52, 1074, 1162, "A", Never, false},
    {53, 1075, 1163, "S", Never, false},
    {54, 1076, 1164, "D", Never, false},
    {55, 1077, 1165, "F", Never, false},
    {56, 1078, 1166, "G", Never, false},
    {57, 1079, 1167, "H", Never, false},
    {58, 1080, 1168, "J", Never, false},
    {59, 1081, 1169, "K", Never, false},
    {60, 1082, 1170, "L", Never, false},
    {61, 1083, 1171, ":", Never, false},
    {62, 1084, 1172, "'", Never, false},
    {63, 1085, 1173, "Enter", Never, false},
    {64, 1086, 1174, "Left Shift", Never, false},
    {65, 1087, 1175, "Z", Never, false},
    {66, 1088, 1176, "X", Never, false},
    {67, 1089, 1177, "C", Never, false},
    {68, 1090, 1178, "V", Never, false},
    {69, 1091, 1179, "B", Never, false},
    {70, 1092, 1180, "N", Never, false},
    {71, 1093, 1181, "M", Never, false},
    {72, 1094, 1182, ",", Never, false},
    {73, 1095, 1183, ".", Never, false},
    {74, 1096, 1184, "/", Never, false},
    {75, 1097, 1185, "Right Shift", Never, false},
    {76, 1098, 1186, "Ctrl", Never, false},
    {77, 1099, 1187, "Left Win", Never, false},
    {78, 1100, 1188, "Alt", Never, false},
    {79, 1101, 1189, "Space", Never, false},
    {80, 1102, 1190, "Right Alt", Never, false},
    {81, 1103, 1191, "Right Ctrl", Never, false},
    {82, 1104, 1192, "Menu", On98, false},
    {83, 1105, 1193, "Fn", Never, false},
    {84, 1106, 1194, "[", Never, false},
    {85, 1107, 1195, "/", On87And61, true},
    {86, 1108, 1196, "*", On87And61, true},
    {87, 1109, 1197, "-", On87And61, true},
    {88, 1110, 1198, "7", On87And61, true},
    {89, 1111, 1199, "8", On87And61, true},
    {90, 1112, 1200, "9", On87And61, true},
    {91, 1113, 1201, "4", On87And61, true},
    {92, 1114, 1202, "5", On87And61, true},
    {93, 1115, 1203, "6", On87And61, true},
    {94, 1116, 1204, "1", On87And61, true},
    {95, 1117, 1205, "2", On87And61, true},
    {96, 1118, 1206, "3", On87And61, true},
    {97, 1119, 1207, "0", On87And61, true},
    {98, 1120, 1208, ".", On87And61, true},
    {99, 1121, 1209, "+", On87And61, true},
    {100, 1122, 1210, "Enter", On87And61, true},
    {101, 1213, 1216, "PrtSc", On98And61, false},
    {102, 1214, 1217, "ScrLk", On98And61, false},
    {103, 1215, 1218, "Pause", On98And61, false},
}};

// An inclusive run of key indices.
struct IndexRange {
    // Both ends belong to the run, so a single key has First equal to Last, as {48, 48} does for
    // NumLk. The five runs hold 13 + 10 + 16 + 1 + 3 = 43 keys, the same ones whose HiddenOn
    // includes Key61; the two lists stay equal only if they are changed together.
    int First;
    int Last;
};

// The compact key set of the page's own "61 Key" radio, as that command lists it.
constexpr std::array<IndexRange, 5> CompactSet{{{0, 12}, {27, 36}, {85, 100}, {48, 48}, {101, 103}}};

}  // namespace

// A row's position equals its Index. PageRemapKeys writes to the place given by Index without a
// range check, so an Index has to stay unique and within 0 to 103.
std::span<const PageKey> PageKeyTable() { return Keys; }

std::optional<KeyOfControl> KeyOfControlId(int control_id) {
    // The index cannot be computed from the id: the distance between the twins of a row is 5, 8,
    // 88 or 3, depending on the row. Ids are unique across both columns, so the order of the two
    // tests does not matter. For example, 1107 gives Before and 85, and 1195 gives After and 85.
    for (const PageKey& key : Keys) {
        if (key.BeforeId == control_id) return KeyOfControl{KeyGroup::Before, key.Index};
        if (key.AfterId == control_id) return KeyOfControl{KeyGroup::After, key.Index};
    }
    // Inert buttons end here too. The "Delete" button 1223 of 98Key belongs to no row, but
    // NavigationKeys98 pairs it with 1052, which resolves to index 30.
    return std::nullopt;
}

// True marks a key that the compact choice hides, not one that it keeps: F1 (1) is in the set, A
// (52) is not. An index outside the table, such as -1 or 104, gives false.
bool InCompactSet(int key_index) {
    for (const IndexRange& range : CompactSet) {
        if (key_index >= range.First && key_index <= range.Last) return true;
    }
    return false;
}
