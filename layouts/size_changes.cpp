#include <array>

#include "layouts/geometry_tables.h"

namespace {

// "120Key", template 131: the places that do not simply move 62 to the right.
constexpr std::array<ShiftException, 18> Exceptions120{{
    {"M", 1093, 284, Keep, Keep},
    {"/", 1096, 351, Keep, Keep},
    {"/", 1107, 576, Keep, 22},
    {"*", 1108, 603, Keep, 22},
    {"8", 1111, 576, Keep, 23},
    {"5", 1114, 576, Keep, 23},
    {"2", 1117, 576, Keep, 23},
    {"]", 1159, 372, Keep, Keep},
    {"PrtSc", 1213, 439, Keep, Keep},
    {"ScrLk", 1214, 466, Keep, Keep},
    {"Mute", 1223, 548, Keep, Keep},
    {"VolDn", 1224, 576, Keep, Keep},
    {"VolUp", 1225, 603, Keep, Keep},
    {"Cal", 1226, 630, Keep, Keep},
    {"Mute", 1227, 548, 183, Keep},
    {"VolDn", 1228, 576, 183, Keep},
    {"VolUp", 1229, 603, 183, Keep},
    {"Cal", 1230, 630, 183, Keep},
}};

// "120Key": the PF buttons in the strip freed on the left; left column x 16
// width 25 (top row x 15), right column x 44 width 22 (top row x 43).
constexpr std::array PfButtons{
    // before group
    // clang-format off
    Inert("PF11", 1231, 15, 21, 25), Inert("PF12", 1232, 43, 21, 22),
    Inert("PF1", 1233, 16, 41, 25), Inert("PF2", 1234, 44, 41, 22),
    Inert("PF3", 1235, 16, 61, 25), Inert("PF4", 1236, 44, 61, 22),
    Inert("PF5", 1237, 16, 83, 25), Inert("PF6", 1238, 44, 83, 22),
    Inert("PF7", 1239, 16, 104, 25), Inert("PF8", 1240, 44, 104, 22),
    Inert("PF9", 1241, 16, 126, 25), Inert("PF10", 1242, 44, 126, 22),
    // after group
    Inert("PF11", 1243, 15, 183, 25), Inert("PF12", 1244, 43, 183, 22),
    Inert("PF1", 1245, 16, 203, 25), Inert("PF2", 1246, 44, 203, 22),
    Inert("PF3", 1247, 16, 223, 25), Inert("PF4", 1248, 44, 223, 22),
    Inert("PF5", 1249, 16, 245, 25), Inert("PF6", 1250, 44, 245, 22),
    Inert("PF7", 1251, 16, 266, 25), Inert("PF8", 1252, 44, 266, 22),
    Inert("PF9", 1253, 16, 288, 25), Inert("PF10", 1254, 44, 288, 22),
    // clang-format on
};

// "98Key", template 132: shown keys that move, the relabelled media buttons,
// and the ten hidden keys of each group parked right of the keypad.
constexpr std::array Changes98Table{
    // shown, before group
    Key("Right Shift", 1097, 311, 105, 41),
    Key("Right Ctrl", 1103, 259, 127, 44),
    Key("Fn", 1105, 307, 127, 26),
    Key("Up", 1058, 365, 106, 24),
    // clang-format off
    Key("Left", 1055, 338, 126, 24), Key("Down", 1056, 365, 126, 24), Key("Right", 1057, 393, 126, 24),
    Key("NumLk", 1070, 396, 43, 25), Key("/", 1107, 426, 43, 20), Key("*", 1108, 452, 43, 18),
    Key("-", 1109, 477, 43, 24),
    Key("7", 1110, 397, 63, 21), Key("8", 1111, 426, 63, 21), Key("9", 1112, 452, 63, 21),
    Key("4", 1113, 397, 83, 21), Key("5", 1114, 426, 83, 21), Key("6", 1115, 452, 83, 21),
    Key("1", 1116, 397, 103, 21), Key("2", 1117, 426, 103, 21), Key("3", 1118, 452, 103, 21),
    Key("0", 1119, 425, 124, 21), Key(".", 1120, 452, 124, 21),
    Key("+", 1121, 477, 67, 25, 37), Key("Enter", 1122, 478, 106, 25, 37),
    Inert("Delete", 1223, 395, 21, 25), Inert("Insert", 1224, 423, 21, 22), Inert("Pg Up", 1225, 450, 21, 23),
    // clang-format on
    Inert("Pg Dn", 1226, 477, 21, 24),
    // shown, after group
    Key("Right Shift", 1185, 311, 267, 39),
    Key("Right Ctrl", 1191, 262, 288, 44),
    Key("Fn", 1193, 307, 288, 21),
    Key("Up", 1146, 360, 269, 24),
    // clang-format off
    Key("Left", 1143, 333, 289, 24), Key("Down", 1144, 362, 289, 24), Key("Right", 1145, 389, 289, 24),
    Key("NumLk", 1158, 390, 204, 25), Key("/", 1195, 420, 204, 20), Key("*", 1196, 446, 204, 23),
    Key("-", 1197, 472, 205, 24),
    Key("7", 1198, 392, 224, 21), Key("8", 1199, 420, 224, 21), Key("9", 1200, 446, 224, 21),
    Key("4", 1201, 392, 244, 21), Key("5", 1202, 420, 244, 21), Key("6", 1203, 446, 244, 21),
    Key("1", 1204, 392, 264, 21), Key("2", 1205, 420, 264, 21), Key("3", 1206, 446, 264, 21),
    Key("0", 1207, 421, 285, 20), Key(".", 1208, 446, 285, 21),
    Key("+", 1209, 472, 227, 24, 37), Key("Enter", 1210, 472, 266, 25, 37),
    Inert("Delete", 1227, 390, 182, 25), Inert("Insert", 1228, 418, 182, 22), Inert("Pg Up", 1229, 445, 182, 23),
    Inert("Pg Dn", 1230, 472, 183, 24),
    // hidden, parked, before group
    Key("Ins", 1049, 579, 119, 24), Key("Home", 1050, 577, 40, 24), Key("Page Up", 1051, 577, 44, 40),
    Key("Del", 1052, 583, 100, 24), Key("End", 1053, 579, 62, 24), Key("Page Down", 1054, 576, 81, 41),
    Key("Menu", 1104, 588, 78, 29), Key("PrtSc", 1213, 580, 104, 24), Key("ScrLk", 1214, 575, 22, 24),
    Key("Pause", 1215, 577, 23, 40),
    // hidden, parked, after group
    Key("Ins", 1137, 569, 190, 24), Key("Home", 1138, 570, 220, 24), Key("Page Up", 1139, 539, 178, 26),
    Key("Del", 1140, 539, 199, 24), Key("End", 1141, 565, 241, 24), Key("Page Down", 1142, 563, 203, 41),
    Key("Menu", 1192, 540, 220, 28), Key("PrtSc", 1216, 573, 174, 24), Key("ScrLk", 1217, 573, 177, 24),
    // clang-format on
    Key("Pause", 1218, 571, 186, 28),
};

// "98Key": the four navigation buttons over the keypad are the keyboard's
// Del, Ins, Page Up and Page Down, wired at those keys' matrix positions
// (the factory tables are the same for every size).
constexpr std::array<ButtonIsKey, 8> Navigation98{{
    // before group: "Delete", "Insert", "Pg Up", "Pg Dn"
    {1223, 1052},
    {1224, 1049},
    {1225, 1051},
    {1226, 1054},
    // after group
    {1227, 1140},
    {1228, 1137},
    {1229, 1139},
    {1230, 1142},
}};

}  // namespace

std::span<const ButtonIsKey> NavigationKeys98() { return Navigation98; }

std::span<const ShiftException> ExceptionsOf120() { return Exceptions120; }

std::span<const PlacedButton> PfButtons120() { return PfButtons; }

std::span<const PlacedButton> Changes98() { return Changes98Table; }
