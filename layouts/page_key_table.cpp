#include "layouts/page_key_table.h"

namespace {

constexpr SizeSet Never = 0;
constexpr SizeSet On61 = SizeBit(LayoutSize::Key61);
constexpr SizeSet On98 = SizeBit(LayoutSize::Key98);
constexpr SizeSet On98And61 = SizeBit(LayoutSize::Key98) | SizeBit(LayoutSize::Key61);
constexpr SizeSet On87And61 = SizeBit(LayoutSize::Key87) | SizeBit(LayoutSize::Key61);

// index, before id, after id, caption, slot, hidden on.
// The keypad (85 to 100) resolves through the "PAD" labels. "\" (50) and ":"
// (61) carry no dictionary label; they take the backslash slot 106 and the
// semicolon slot 83, which no label reaches.
constexpr std::array<PageKey, PageKeyCount> Keys{{
    {0, 1001, 1006, "Esc", 0, On61},
    {1, 1002, 1007, "F1", 16, On61},
    {2, 1003, 1008, "F2", 24, On61},
    {3, 1004, 1009, "F3", 32, On61},
    {4, 1005, 1010, "F4", 40, On61},
    {5, 1014, 1022, "F5", 48, On61},
    {6, 1015, 1023, "F6", 56, On61},
    {7, 1016, 1024, "F7", 64, On61},
    {8, 1017, 1025, "F8", 72, On61},
    {9, 1018, 1026, "F9", 80, On61},
    {10, 1019, 1027, "F10", 88, On61},
    {11, 1020, 1028, "F11", 96, On61},
    {12, 1021, 1029, "F12", 104, On61},
    {13, 1035, 1123, "\u00B7", 1, Never},
    {14, 1036, 1124, "1", 9, Never},
    {15, 1037, 1125, "2", 17, Never},
    {16, 1038, 1126, "3", 25, Never},
    {17, 1039, 1127, "4", 33, Never},
    {18, 1040, 1128, "5", 41, Never},
    {19, 1041, 1129, "6", 49, Never},
    {20, 1042, 1130, "7", 57, Never},
    {21, 1043, 1131, "8", 65, Never},
    {22, 1044, 1132, "9", 73, Never},
    {23, 1045, 1133, "0", 81, Never},
    {24, 1046, 1134, "-", 89, Never},
    {25, 1047, 1135, "=", 97, Never},
    {26, 1048, 1136, "<--", 105, Never},
    {27, 1049, 1137, "Ins", 113, On98And61},
    {28, 1050, 1138, "Home", 121, On98And61},
    {29, 1051, 1139, "Page Up", 129, On98And61},
    {30, 1052, 1140, "Del", 114, On98And61},
    {31, 1053, 1141, "End", 122, On98And61},
    {32, 1054, 1142, "Page Down", 130, On98And61},
    {33, 1055, 1143, "Left", 117, On61},
    {34, 1056, 1144, "Down", 125, On61},
    {35, 1057, 1145, "Right", 133, On61},
    {36, 1058, 1146, "Up", 124, On61},
    {37, 1059, 1147, "Tab", 2, Never},
    {38, 1060, 1148, "Q", 10, Never},
    {39, 1061, 1149, "W", 18, Never},
    {40, 1062, 1150, "E", 26, Never},
    {41, 1063, 1151, "R", 34, Never},
    {42, 1064, 1152, "T", 42, Never},
    {43, 1065, 1153, "Y", 50, Never},
    {44, 1066, 1154, "U", 58, Never},
    {45, 1067, 1155, "I", 66, Never},
    {46, 1068, 1156, "O", 74, Never},
    {47, 1069, 1157, "P", 82, Never},
    {48, 1070, 1158, "NumLk", 137, On87And61},
    {49, 1071, 1159, "]", 98, Never},
    {50, 1072, 1160, "\\", 106, Never},
    {51, 1073, 1161, "Caps", 3, Never},
    {52, 1074, 1162, "A", 11, Never},
    {53, 1075, 1163, "S", 19, Never},
    {54, 1076, 1164, "D", 27, Never},
    {55, 1077, 1165, "F", 35, Never},
    {56, 1078, 1166, "G", 43, Never},
    {57, 1079, 1167, "H", 51, Never},
    {58, 1080, 1168, "J", 59, Never},
    {59, 1081, 1169, "K", 67, Never},
    {60, 1082, 1170, "L", 75, Never},
    {61, 1083, 1171, ":", 83, Never},
    {62, 1084, 1172, "'", 91, Never},
    {63, 1085, 1173, "Enter", 107, Never},
    {64, 1086, 1174, "Left Shift", 4, Never},
    {65, 1087, 1175, "Z", 12, Never},
    {66, 1088, 1176, "X", 20, Never},
    {67, 1089, 1177, "C", 28, Never},
    {68, 1090, 1178, "V", 36, Never},
    {69, 1091, 1179, "B", 44, Never},
    {70, 1092, 1180, "N", 52, Never},
    {71, 1093, 1181, "M", 60, Never},
    {72, 1094, 1182, ",", 68, Never},
    {73, 1095, 1183, ".", 76, Never},
    {74, 1096, 1184, "/", 84, Never},
    {75, 1097, 1185, "Right Shift", 108, Never},
    {76, 1098, 1186, "Ctrl", 5, Never},
    {77, 1099, 1187, "Left Win", 13, Never},
    {78, 1100, 1188, "Alt", 21, Never},
    {79, 1101, 1189, "Space", 45, Never},
    {80, 1102, 1190, "Right Alt", 69, Never},
    {81, 1103, 1191, "Right Ctrl", 101, Never},
    {82, 1104, 1192, "Menu", 85, On98},
    {83, 1105, 1193, "Fn", 109, Never},
    {84, 1106, 1194, "[", 90, Never},
    {85, 1107, 1195, "/", 145, On87And61},
    {86, 1108, 1196, "*", 153, On87And61},
    {87, 1109, 1197, "-", 161, On87And61},
    {88, 1110, 1198, "7", 138, On87And61},
    {89, 1111, 1199, "8", 146, On87And61},
    {90, 1112, 1200, "9", 154, On87And61},
    {91, 1113, 1201, "4", 139, On87And61},
    {92, 1114, 1202, "5", 147, On87And61},
    {93, 1115, 1203, "6", 155, On87And61},
    {94, 1116, 1204, "1", 140, On87And61},
    {95, 1117, 1205, "2", 148, On87And61},
    {96, 1118, 1206, "3", 156, On87And61},
    {97, 1119, 1207, "0", 141, On87And61},
    {98, 1120, 1208, ".", 157, On87And61},
    {99, 1121, 1209, "+", 162, On87And61},
    {100, 1122, 1210, "Enter", 165, On87And61},
    {101, 1213, 1216, "PrtSc", 112, On98And61},
    {102, 1214, 1217, "ScrLk", 120, On98And61},
    {103, 1215, 1218, "Pause", 128, On98And61},
}};

// The hidden sets per size, written as the size table writes them.
constexpr std::array<IndexRange, 3> Hidden98{{{27, 32}, {82, 82}, {101, 103}}};
constexpr std::array<IndexRange, 2> Hidden87{{{48, 48}, {85, 100}}};
constexpr std::array<IndexRange, 5> Hidden61{{{0, 12}, {27, 36}, {48, 48}, {85, 100}, {101, 103}}};

// The compact key set of the page's own "61 Key" radio, as that command lists it.
constexpr std::array<IndexRange, 5> CompactSet{{{0, 12}, {27, 36}, {85, 100}, {48, 48}, {101, 103}}};

constexpr std::array<int, PageKeyCount> IdsOf(bool before) {
    std::array<int, PageKeyCount> ids{};
    for (const PageKey& key : Keys) ids[static_cast<std::size_t>(key.Index)] = before ? key.BeforeId : key.AfterId;
    return ids;
}

constexpr std::array<int, PageKeyCount> BeforeIds = IdsOf(true);
constexpr std::array<int, PageKeyCount> AfterIds = IdsOf(false);

}  // namespace

std::span<const PageKey> PageKeyTable() { return Keys; }

const std::array<int, PageKeyCount>& BeforeKeyIds() { return BeforeIds; }

const std::array<int, PageKeyCount>& AfterKeyIds() { return AfterIds; }

std::optional<KeyOfControl> KeyOfControlId(int control_id) {
    for (const PageKey& key : Keys) {
        if (key.BeforeId == control_id) return KeyOfControl{KeyGroup::Before, key.Index};
        if (key.AfterId == control_id) return KeyOfControl{KeyGroup::After, key.Index};
    }
    return std::nullopt;
}

std::span<const IndexRange> HiddenRangesOf(LayoutSize size) {
    switch (size) {
        case LayoutSize::Key98: return Hidden98;
        case LayoutSize::Key87: return Hidden87;
        case LayoutSize::Key61: return Hidden61;
        case LayoutSize::Key120:
        case LayoutSize::Key108: break;
    }
    return {};
}

std::span<const IndexRange> CompactSetRanges() { return CompactSet; }

bool InCompactSet(int key_index) {
    for (const IndexRange& range : CompactSet) {
        if (key_index >= range.First && key_index <= range.Last) return true;
    }
    return false;
}
