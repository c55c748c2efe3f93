#include "model/key_usage.h"

#include <algorithm>
#include <array>

#include "model/key_matrix.h"

namespace {

// Keyboard page 0x07, with the Linux input code of each usage (KEY_* of
// linux/input-event-codes.h, as the kernel's HID layer maps the page).
constexpr std::array<KeyUsage, 106> Usages{{
    {0x04, 30, "A"},
    {0x05, 48, "B"},
    {0x06, 46, "C"},
    {0x07, 32, "D"},
    {0x08, 18, "E"},
    {0x09, 33, "F"},
    {0x0A, 34, "G"},
    {0x0B, 35, "H"},
    {0x0C, 23, "I"},
    {0x0D, 36, "J"},
    {0x0E, 37, "K"},
    {0x0F, 38, "L"},
    {0x10, 50, "M"},
    {0x11, 49, "N"},
    {0x12, 24, "O"},
    {0x13, 25, "P"},
    {0x14, 16, "Q"},
    {0x15, 19, "R"},
    {0x16, 31, "S"},
    {0x17, 20, "T"},
    {0x18, 22, "U"},
    {0x19, 47, "V"},
    {0x1A, 17, "W"},
    {0x1B, 45, "X"},
    {0x1C, 21, "Y"},
    {0x1D, 44, "Z"},
    {0x1E, 2, "1"},
    {0x1F, 3, "2"},
    {0x20, 4, "3"},
    {0x21, 5, "4"},
    {0x22, 6, "5"},
    {0x23, 7, "6"},
    {0x24, 8, "7"},
    {0x25, 9, "8"},
    {0x26, 10, "9"},
    {0x27, 11, "0"},
    {0x28, 28, "Enter"},
    {0x29, 1, "Esc"},
    {0x2A, 14, "Backspace"},
    {0x2B, 15, "Tab"},
    {0x2C, 57, "Space"},
    {0x2D, 12, "-"},
    {0x2E, 13, "="},
    {0x2F, 26, "["},
    {0x30, 27, "]"},
    {0x31, 43, "\\"},
    {0x32, 43, "Non-US #"},  // the kernel gives it the code of "\"
    {0x33, 39, ";"},
    {0x34, 40, "'"},
    {0x35, 41, "`"},
    {0x36, 51, ","},
    {0x37, 52, "."},
    {0x38, 53, "/"},
    {0x39, 58, "Caps Lock"},
    {0x3A, 59, "F1"},
    {0x3B, 60, "F2"},
    {0x3C, 61, "F3"},
    {0x3D, 62, "F4"},
    {0x3E, 63, "F5"},
    {0x3F, 64, "F6"},
    {0x40, 65, "F7"},
    {0x41, 66, "F8"},
    {0x42, 67, "F9"},
    {0x43, 68, "F10"},
    {0x44, 87, "F11"},
    {0x45, 88, "F12"},
    {0x46, 99, "Print Screen"},
    {0x47, 70, "Scroll Lock"},
    {0x48, 119, "Pause"},
    {0x49, 110, "Insert"},
    {0x4A, 102, "Home"},
    {0x4B, 104, "Page Up"},
    {0x4C, 111, "Delete"},
    {0x4D, 107, "End"},
    {0x4E, 109, "Page Down"},
    {0x4F, 106, "Right"},
    {0x50, 105, "Left"},
    {0x51, 108, "Down"},
    {0x52, 103, "Up"},
    {0x53, 69, "Num Lock"},
    {0x54, 98, "Keypad /"},
    {0x55, 55, "Keypad *"},
    {0x56, 74, "Keypad -"},
    {0x57, 78, "Keypad +"},
    {0x58, 96, "Keypad Enter"},
    {0x59, 79, "Keypad 1"},
    {0x5A, 80, "Keypad 2"},
    {0x5B, 81, "Keypad 3"},
    {0x5C, 75, "Keypad 4"},
    {0x5D, 76, "Keypad 5"},
    {0x5E, 77, "Keypad 6"},
    {0x5F, 71, "Keypad 7"},
    {0x60, 72, "Keypad 8"},
    {0x61, 73, "Keypad 9"},
    {0x62, 82, "Keypad 0"},
    {0x63, 83, "Keypad ."},
    {0x64, 86, "Non-US \\"},
    {0x65, 127, "Menu"},  // "Application" in the usage tables
    {0xE0, 29, "Left Ctrl"},
    {0xE1, 42, "Left Shift"},
    {0xE2, 56, "Left Alt"},
    {0xE3, 125, "Left Win"},
    {0xE4, 97, "Right Ctrl"},
    {0xE5, 54, "Right Shift"},
    {0xE6, 100, "Right Alt"},
    {0xE7, 126, "Right Win"},
}};

// hid-input's mapping (hidinput_configure_usage) of the system controls of
// the generic desktop page and of the consumer page, for the usages media
// keys send. The kernel gives no consumer usage KEY_COMPUTER (157),
// KEY_PLAYCD (200), KEY_PAUSECD (201) or KEY_MEDIA (226): "My Computer"
// arrives as KEY_FILE, Play as KEY_PLAY and Pause as KEY_PAUSE.
constexpr std::array<OtherInputCode, 33> Others{{
    {GenericDesktopUsagePage, 0x81, 116, "Power"},       // System Power Down: KEY_POWER
    {GenericDesktopUsagePage, 0x82, 142, "Sleep"},       // System Sleep: KEY_SLEEP
    {GenericDesktopUsagePage, 0x83, 143, "Wake Up"},     // System Wake Up: KEY_WAKEUP
    {ConsumerUsagePage, 0x030, 116, "Power"},            // KEY_POWER
    {ConsumerUsagePage, 0x032, 142, "Sleep"},            // KEY_SLEEP
    {ConsumerUsagePage, 0x06F, 225, "Brightness Up"},    // KEY_BRIGHTNESSUP
    {ConsumerUsagePage, 0x070, 224, "Brightness Down"},  // KEY_BRIGHTNESSDOWN
    {ConsumerUsagePage, 0x0B0, 207, "Play"},             // KEY_PLAY
    {ConsumerUsagePage, 0x0B1, 119, "Pause"},            // KEY_PAUSE, as the keyboard page's Pause
    {ConsumerUsagePage, 0x0B2, 167, "Record"},           // KEY_RECORD
    {ConsumerUsagePage, 0x0B3, 208, "Fast Forward"},     // KEY_FASTFORWARD
    {ConsumerUsagePage, 0x0B4, 168, "Rewind"},           // KEY_REWIND
    {ConsumerUsagePage, 0x0B5, 163, "Next Track"},       // KEY_NEXTSONG
    {ConsumerUsagePage, 0x0B6, 165, "Previous Track"},   // KEY_PREVIOUSSONG
    {ConsumerUsagePage, 0x0B7, 166, "Stop"},             // KEY_STOPCD
    {ConsumerUsagePage, 0x0B8, 161, "Eject"},            // KEY_EJECTCD
    {ConsumerUsagePage, 0x0CD, 164, "Play/Pause"},       // KEY_PLAYPAUSE
    {ConsumerUsagePage, 0x0E2, 113, "Mute"},             // KEY_MUTE
    {ConsumerUsagePage, 0x0E9, 115, "Volume Up"},        // KEY_VOLUMEUP
    {ConsumerUsagePage, 0x0EA, 114, "Volume Down"},      // KEY_VOLUMEDOWN
    // AL Consumer Control Configuration, which desktops open the media player for: KEY_CONFIG
    {ConsumerUsagePage, 0x183, 171, "Media Player"},
    {ConsumerUsagePage, 0x18A, 155, "Mail"},          // AL Email Reader: KEY_MAIL
    {ConsumerUsagePage, 0x192, 140, "Calculator"},    // KEY_CALC
    {ConsumerUsagePage, 0x194, 144, "My Computer"},   // AL Local Machine Browser: KEY_FILE
    {ConsumerUsagePage, 0x196, 150, "Browser"},       // AL Internet Browser: KEY_WWW
    {ConsumerUsagePage, 0x19E, 152, "Lock Screen"},   // AL Terminal Lock/Screensaver: KEY_SCREENLOCK
    {ConsumerUsagePage, 0x221, 217, "Search"},        // AC Search: KEY_SEARCH
    {ConsumerUsagePage, 0x223, 172, "Home Page"},     // AC Home: KEY_HOMEPAGE
    {ConsumerUsagePage, 0x224, 158, "Back"},          // AC Back: KEY_BACK
    {ConsumerUsagePage, 0x225, 159, "Forward"},       // AC Forward: KEY_FORWARD
    {ConsumerUsagePage, 0x226, 128, "Browser Stop"},  // AC Stop: KEY_STOP
    {ConsumerUsagePage, 0x227, 173, "Refresh"},       // AC Refresh: KEY_REFRESH
    {ConsumerUsagePage, 0x22A, 156, "Bookmarks"},     // AC Bookmarks: KEY_BOOKMARKS
}};

// The keyboard's media function codes, each where the factory Fn layer has
// it and with the function its key's legend shows.
struct MediaCode {
    std::uint8_t Code;
    std::uint16_t Usage;  // on the consumer page
};
constexpr std::array<MediaCode, 9> MediaCodes{{
    {200, 0x194},  // Fn+F1, a computer screen: My Computer
    {201, 0x183},  // Fn+F4, a musical note: Media Player
    {177, 0x0B6},  // Fn+F5: Previous Track
    {176, 0x0B5},  // Fn+F6: Next Track
    {179, 0x0CD},  // Fn+F7: Play/Pause
    {178, 0x0B7},  // Fn+F8: Stop
    {181, 0x0E2},  // Fn+F9, a loudspeaker with a cross: Mute
    {186, 0x0EA},  // Fn+F10, a loudspeaker with a minus sign: Volume Down
    {185, 0x0E9},  // Fn+F11, a loudspeaker with a plus sign: Volume Up
}};

// The keyboard's own codes that differ from the usage they send: the
// modifiers sit at 0xA0 to 0xA7 (0xE0 to 0xE7 on the wire), W, A, S and D
// at 0xF8 to 0xFB (kept apart so that the keyboard can swap them with the
// arrows), and the Fn key is 0xAF.
constexpr std::uint8_t FirstModifierCode = 0xA0;
constexpr std::uint8_t LastModifierCode = 0xA7;
constexpr std::uint8_t FirstModifierUsage = 0xE0;
constexpr std::uint8_t FnKeyCode = 0xAF;
constexpr std::uint8_t FirstArrowLetterCode = 0xF8;
constexpr std::array<std::uint8_t, 4> ArrowLetterUsages{0x1A, 0x04, 0x16, 0x07};  // W, A, S, D
// Codes up to this one are usages of the keyboard page as they are.
constexpr std::uint8_t LastPlainUsageCode = 0x65;

}  // namespace

std::span<const KeyUsage> KeyboardUsages() { return Usages; }

const KeyUsage* FindUsage(std::uint8_t usage) {
    const auto found = std::lower_bound(Usages.begin(), Usages.end(), usage,
                                        [](const KeyUsage& entry, std::uint8_t value) { return entry.Usage < value; });
    return found != Usages.end() && found->Usage == usage ? &*found : nullptr;
}

std::vector<const KeyUsage*> UsagesOfInputCode(int input_code) {
    std::vector<const KeyUsage*> found;
    for (const KeyUsage& entry : Usages) {
        if (entry.InputCode == input_code) found.push_back(&entry);
    }
    return found;
}

std::span<const OtherInputCode> OtherInputCodes() { return Others; }

const OtherInputCode* FindOtherInputCode(int input_code) {
    for (const OtherInputCode& entry : Others) {
        if (entry.InputCode == input_code) return &entry;
    }
    return nullptr;
}

std::vector<const OtherInputCode*> OtherUsagesOfInputCode(int input_code) {
    std::vector<const OtherInputCode*> found;
    for (const OtherInputCode& entry : Others) {
        if (entry.InputCode == input_code) found.push_back(&entry);
    }
    return found;
}

const OtherInputCode* FindOtherUsage(std::uint16_t page, std::uint16_t usage) {
    for (const OtherInputCode& entry : Others) {
        if (entry.Page == page && entry.Usage == usage) return &entry;
    }
    return nullptr;
}

std::optional<int> InputCodeOfNativeScanCode(std::uint32_t native_scan_code) {
    // X11's key codes (and Wayland's, which follow them) are the kernel's plus 8.
    constexpr std::uint32_t XkbOffset = 8;
    if (native_scan_code < XkbOffset || native_scan_code > 0xFFFF) return std::nullopt;
    return static_cast<int>(native_scan_code - XkbOffset);
}

DeviceCodeMeaning MeaningOfDeviceCode(std::uint8_t code) {
    using Kind = DeviceCodeMeaning::Kind;
    if (code == 0) return {Kind::Nothing, 0};
    if (code >= 0x04 && code <= LastPlainUsageCode) return {Kind::Usage, code};
    if (code >= FirstModifierCode && code <= LastModifierCode)
        return {Kind::Usage, static_cast<std::uint8_t>(FirstModifierUsage + (code - FirstModifierCode))};
    if (code == FnKeyCode) return {Kind::FnKey, 0};
    if (code >= FirstArrowLetterCode && code < FirstArrowLetterCode + ArrowLetterUsages.size())
        return {Kind::Usage, ArrowLetterUsages[static_cast<std::size_t>(code - FirstArrowLetterCode)]};
    return {Kind::Function, 0};
}

const OtherInputCode* MediaUsageOfDeviceCode(std::uint8_t code) {
    for (const MediaCode& entry : MediaCodes) {
        if (entry.Code == code) return FindOtherUsage(ConsumerUsagePage, entry.Usage);
    }
    return nullptr;
}

std::vector<std::uint8_t> UsagesTheKeyboardCanSend() {
    std::vector<std::uint8_t> usages;
    for (const KeyCodeTable* table : {&FactoryStdTable, &FactoryFnTable}) {
        for (std::uint8_t code : *table) {
            const DeviceCodeMeaning meaning = MeaningOfDeviceCode(code);
            if (meaning.What == DeviceCodeMeaning::Kind::Usage) usages.push_back(meaning.Usage);
        }
    }
    std::sort(usages.begin(), usages.end());
    usages.erase(std::unique(usages.begin(), usages.end()), usages.end());
    return usages;
}
