#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The judge of the VM test's key codes: the peer pressed each usage of the
// keyboard page in turn, and the input device reported each press as an
// MSC_SCAN value (the usage page and usage, 0x0007xxxx) and a key code.

struct KeyPressSeen {
    int Code = 0;            // EV_KEY, value 1
    std::uint32_t Scan = 0;  // the MSC_SCAN value reported with it
};

// Empty when every usage sent arrived once, in order, with its MSC_SCAN and a
// key code that Quillo's table (model/key_usage.h) maps back to that usage;
// else what went wrong, naming the first usage that did.
std::string CheckKeyPresses(const std::vector<std::uint8_t>& sent, const std::vector<KeyPressSeen>& presses);

// A usage of the media-key interface, by page and usage.
struct MediaKeyUsage {
    std::uint16_t Page = 0;
    std::uint16_t Usage = 0;
};

// The same for the media keys: every consumer or system control usage sent
// arrived once, in order, with its MSC_SCAN (page and usage), the input code
// Quillo's table of other pages gives it, and under the name the key tester
// shows for that code; else what went wrong, naming the first usage that did.
std::string CheckMediaKeyPresses(const std::vector<MediaKeyUsage>& sent, const std::vector<KeyPressSeen>& presses);
