#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// What a key press is called on its way from the keyboard to a program:
//  - the keyboard's own code, as its tables hold it (model/key_matrix.h);
//  - the USB HID usage the keyboard sends for it, on the keyboard page 0x07
//    of the HID usage tables (0x04 "A" to 0xE7 "Right GUI");
//  - the Linux input code (linux/input-event-codes.h KEY_*) the kernel's HID
//    layer turns the usage into, which is what a program finally sees (under
//    X11 and Wayland as the native scan code, the input code plus 8).
// The tables here are written once from the public HID usage tables and the
// kernel's documented key codes; the VM test holds them against the kernel.

inline constexpr std::uint16_t KeyboardUsagePage = 0x07;

// One usage of the keyboard page and the input code the kernel gives it.
struct KeyUsage {
    std::uint8_t Usage;
    std::uint16_t InputCode;
    std::string_view Name;  // as the HID usage tables name the key, shortened ("Left Ctrl")
};

// Every keyboard-page usage Quillo knows, by usage.
std::span<const KeyUsage> KeyboardUsages();

// The usage's entry, if the table has it.
const KeyUsage* FindUsage(std::uint8_t usage);

// The usages that arrive as this input code, in usage order: mostly one,
// two where the kernel gives two usages one code (0x31 "\" and 0x32
// "Non-US #" both arrive as KEY_BACKSLASH), none for a code no keyboard-page
// usage gives.
std::vector<const KeyUsage*> UsagesOfInputCode(int input_code);

// The usages of other pages that a keyboard's Fn layer commonly sends for its
// media keys, consumer controls (page 0x0C) and the generic desktop's system
// controls (page 0x01), with the input code the kernel's HID layer gives each
// (hid-input's mapping of those pages). Some codes come from two usages
// ("Power" from both pages); every entry of one code has the same name. One
// code is also a keyboard-page key's: the consumer page's Pause arrives as
// KEY_PAUSE, the code of the keyboard page's Pause (0x48).
inline constexpr std::uint16_t GenericDesktopUsagePage = 0x01;
inline constexpr std::uint16_t ConsumerUsagePage = 0x0C;

struct OtherInputCode {
    std::uint16_t Page;
    std::uint16_t Usage;
    std::uint16_t InputCode;
    std::string_view Name;  // the key as a user knows it: "Volume Up", "My Computer"
};

// Every entry, by page and usage.
std::span<const OtherInputCode> OtherInputCodes();

// The first entry that arrives as this code, by page and usage; its name is
// what a press of that code is called.
const OtherInputCode* FindOtherInputCode(int input_code);

// Every entry that arrives as this code, by page and usage.
std::vector<const OtherInputCode*> OtherUsagesOfInputCode(int input_code);

// The entry of this usage, if the table has it.
const OtherInputCode* FindOtherUsage(std::uint16_t page, std::uint16_t usage);

// The Linux input code of an X11 or Wayland native scan code, nothing for a
// scan code below 8 (no key of the input subsystem).
std::optional<int> InputCodeOfNativeScanCode(std::uint32_t native_scan_code);

// What one of the keyboard's own codes (a table entry) makes the keyboard do.
struct DeviceCodeMeaning {
    enum class Kind {
        Nothing,   // 0: no key
        Usage,     // sends Usage on the keyboard page
        FnKey,     // the Fn key: switches to the Fn layer and sends nothing
        Function,  // a function of the keyboard's own (media, lighting, macros):
                   // copied as it is, sent on another usage page or kept
                   // inside the keyboard; Quillo does not interpret it
    };
    Kind What = Kind::Nothing;
    std::uint8_t Usage = 0;  // when Kind::Usage
};
DeviceCodeMeaning MeaningOfDeviceCode(std::uint8_t code);

// The media function one of the keyboard's own codes sends, for the codes
// whose function the legend of their key in the factory Fn layer shows:
// Fn+F1 (a computer screen: My Computer), Fn+F4 (a musical note: Media
// Player) and Fn+F5 to Fn+F11 (the track and volume keys). Nothing for any
// other code: the keyboard's other functions (lighting, game modes, Fn+F2,
// Fn+F3, Fn+F12) are copied without being told apart.
const OtherInputCode* MediaUsageOfDeviceCode(std::uint8_t code);

// Every keyboard-page usage that either factory table can send, in usage
// order; a key map only ever copies factory codes, so no written table can
// send any other.
std::vector<std::uint8_t> UsagesTheKeyboardCanSend();
