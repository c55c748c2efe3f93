/*
 * Compares the key presses the kernel reported with the usages that were sent, pairing them by
 * position. Both checks return an empty string when all agree, else a sentence about the first
 * difference. They test the scan value first, then whether Quillo's table agrees with the input
 * code, and the number of presses last.
 */
#include "tests/vm/key_code_check.h"

#include <algorithm>
#include <cstdio>

#include "model/key_usage.h"

namespace {

std::string HexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// Page, then usage, padded to two and three digits: page 0x0C with usage 0xE9 gives "0x0C:0x0E9".
std::string HexUsage(const MediaKeyUsage& usage) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%02X:0x%03X", usage.Page, usage.Usage);
    return text;
}

}  // namespace

std::string CheckKeyPresses(const std::vector<std::uint8_t>& sent, const std::vector<KeyPressSeen>& presses) {
    const std::size_t common = std::min(sent.size(), presses.size());
    // Contents come before counts, so a press lost in the middle shows as a wrong scan at its
    // place, not as a missing press.
    for (std::size_t i = 0; i < common; ++i) {
        const std::uint8_t usage = sent[i];
        const KeyPressSeen& press = presses[i];
        const std::uint32_t scan = (std::uint32_t{KeyboardUsagePage} << 16) | usage;
        if (press.Scan != scan)
            return "usage " + HexByte(usage) + ": the kernel reported scan " + std::to_string(press.Scan);
        // Several usages may share one input code, so it is enough that the sent one is among
        // them. A code the table does not know gives an empty list and fails as well.
        const std::vector<const KeyUsage*> mapped = UsagesOfInputCode(press.Code);
        if (std::none_of(mapped.begin(), mapped.end(),
                         [usage](const KeyUsage* entry) { return entry->Usage == usage; }))
            return "usage " + HexByte(usage) + " arrived as input code " + std::to_string(press.Code) +
                   ", which Quillo's table does not map back to it";
    }
    // All presses that arrived have matched in order by now, so the first one missing is at index
    // presses.size().
    if (presses.size() < sent.size())
        return "only " + std::to_string(presses.size()) + " of " + std::to_string(sent.size()) +
               " presses arrived; the first missing is usage " + HexByte(sent[presses.size()]);
    if (presses.size() > sent.size()) return std::to_string(presses.size() - sent.size()) + " presses more than sent";
    return {};
}

std::string CheckMediaKeyPresses(const std::vector<MediaKeyUsage>& sent, const std::vector<KeyPressSeen>& presses) {
    const std::size_t common = std::min(sent.size(), presses.size());
    for (std::size_t i = 0; i < common; ++i) {
        const MediaKeyUsage& usage = sent[i];
        const KeyPressSeen& press = presses[i];
        const std::string what = "usage " + HexUsage(usage);
        // The page fills the upper 16 bits: page 0x0C with usage 0xE9 is 0xC00E9, printed in
        // decimal as 786665.
        const std::uint32_t scan = (std::uint32_t{usage.Page} << 16) | usage.Usage;
        if (press.Scan != scan) return what + ": the kernel reported scan " + std::to_string(press.Scan);
        const OtherInputCode* entry = FindOtherUsage(usage.Page, usage.Usage);
        if (entry == nullptr) return what + " is not in Quillo's table";
        if (press.Code != entry->InputCode)
            return what + " arrived as input code " + std::to_string(press.Code) + ", Quillo's table says " +
                   std::to_string(entry->InputCode);
        // Looks the code up the other way as well. Names are compared, not entries, so another
        // entry with the same code passes if it shows the same name.
        const OtherInputCode* shown = FindOtherInputCode(press.Code);
        if (shown == nullptr || shown->Name != entry->Name)
            return what + " (" + std::string(entry->Name) + ") is shown as " +
                   (shown ? std::string(shown->Name) : std::string("no name"));
    }
    if (presses.size() < sent.size())
        return "only " + std::to_string(presses.size()) + " of " + std::to_string(sent.size()) +
               " presses arrived; the first missing is usage " + HexUsage(sent[presses.size()]);
    if (presses.size() > sent.size()) return std::to_string(presses.size() - sent.size()) + " presses more than sent";
    return {};
}
