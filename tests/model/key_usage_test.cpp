// The tables of model/key_usage.h: the keyboard's own codes to HID usages,
// and HID usages to the Linux input codes a program sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "model/key_matrix.h"
#include "model/key_name_index.h"
#include "model/key_usage.h"

namespace {

using Kind = DeviceCodeMeaning::Kind;

// The name of the usage a factory standard-layer key sends, or what else it does.
std::string StdKeySends(std::string_view label) {
    // A missing label has to be caught before the lookup below, because the slot is cast to an
    // array index there. Each early return gives a text of its own, so a failed comparison shows
    // which step broke.
    const MatrixSlot slot = KeyNameIndex::Shared().Lookup(label);
    if (slot == NoSlot) return "no slot";
    const DeviceCodeMeaning meaning = MeaningOfDeviceCode(FactoryStdTable[static_cast<std::size_t>(slot)]);
    // The Fn key has a kind of its own and carries no usage, so it is picked out before the
    // general test. The text matches what the caller's table expects for the label "Fn".
    if (meaning.What == Kind::FnKey) return "Fn key";
    if (meaning.What != Kind::Usage) return "no usage";
    const KeyUsage* usage = FindUsage(meaning.Usage);
    return usage ? std::string(usage->Name) : "unnamed usage";
}

TEST(KeyUsage, EveryFactoryKeySendsTheUsageOfItsLabel) {
    // Labels that differ from the usage's name; every other label is the
    // name itself, and "PADx" is "Keypad x".
    const std::map<std::string, std::string> renamed{
        {"Ctrl", "Left Ctrl"}, {"Alt", "Left Alt"},       {"Caps", "Caps Lock"},    {"\u00B7", "`"},
        {"<--", "Backspace"},  {"PrtSc", "Print Screen"}, {"ScrLk", "Scroll Lock"}, {"Ins", "Insert"},
        {"Del", "Delete"},     {"NumLk", "Num Lock"},     {"Fn", "Fn key"},
    };
    // The expected name starts as the label and is replaced only where a rule applies: "Ins"
    // becomes "Insert" through the table, while a label the table lacks must equal the usage's
    // name exactly.
    for (const auto& [label, slot] : KeyNameIndex::Shared().AllEntries()) {
        std::string expected = label;
        if (const auto found = renamed.find(label); found != renamed.end()) expected = found->second;
        // This runs after the table lookup and overwrites its result, so a label with the keypad
        // prefix must not also need an entry in the table. With "PAD7" the rest after the prefix
        // is "7", giving "Keypad 7".
        if (label.starts_with(KeypadPrefix)) expected = "Keypad " + label.substr(KeypadPrefix.size());
        EXPECT_EQ(StdKeySends(label), expected) << "slot " << slot;
    }
}

TEST(KeyUsage, TheKeyboardsOwnCodes) {
    // Usage is compared only when What is Kind::Usage; the 0 in the other rows is a filler.
    struct Case {
        std::uint8_t Code;
        Kind What;
        std::uint8_t Usage;
    };
    // The rows sit on both sides of the changes of meaning: 0x65 is still a usage and equals its
    // code, 0x66 is already a function. Codes 0xA0 and 0xA7 come out 0x40 higher, as 0xE0 and
    // 0xE7. Several codes may share a usage: 0x04 and 0xF9 both give 0x04.
    const Case cases[] = {
        {0x00, Kind::Nothing, 0},  {0x04, Kind::Usage, 0x04}, {0x65, Kind::Usage, 0x65}, {0x66, Kind::Function, 0},
        {0x92, Kind::Function, 0}, {0xA0, Kind::Usage, 0xE0}, {0xA7, Kind::Usage, 0xE7}, {0xAF, Kind::FnKey, 0},
        {0xB1, Kind::Function, 0}, {0xF7, Kind::Function, 0}, {0xF8, Kind::Usage, 0x1A}, {0xF9, Kind::Usage, 0x04},
        {0xFA, Kind::Usage, 0x16}, {0xFB, Kind::Usage, 0x07}, {0xFC, Kind::Function, 0},
    };
    for (const Case& c : cases) {
        // The cast makes the code print as a number; a std::uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(testing::Message() << "code " << int(c.Code));
        const DeviceCodeMeaning meaning = MeaningOfDeviceCode(c.Code);
        EXPECT_EQ(meaning.What, c.What);
        if (c.What == Kind::Usage) {
            EXPECT_EQ(meaning.Usage, c.Usage);
        }
    }
}

TEST(KeyUsage, EachInputCodeStandsForOneUsageButBackslash) {
    std::set<std::uint8_t> usages;
    for (const KeyUsage& entry : KeyboardUsages()) {
        SCOPED_TRACE(std::string(entry.Name));
        EXPECT_TRUE(usages.insert(entry.Usage).second) << "usage listed twice";
        // The addresses are compared, so the lookup must return the table's own entry and not an
        // equal copy.
        EXPECT_EQ(FindUsage(entry.Usage), &entry);
        // The way back from the input code must lead to this entry as well, and the size check
        // below shows that no unexpected usage shares the code.
        const std::vector<const KeyUsage*> back = UsagesOfInputCode(entry.InputCode);
        EXPECT_NE(std::find(back.begin(), back.end(), &entry), back.end());
        // "\" and "Non-US #" share KEY_BACKSLASH; every other code is one usage's.
        EXPECT_EQ(back.size(), entry.InputCode == 43 ? 2u : 1u);
        // Only Pause's code comes from a media key too (the consumer page's Pause).
        const OtherInputCode* other = FindOtherInputCode(entry.InputCode);
        // Usage 0x48 is Pause, whose input code 119 is also given by consumer usage 0x0B1. The
        // assertion on the pointer is fatal because the next line dereferences it.
        if (entry.Usage == 0x48) {
            ASSERT_NE(other, nullptr);
            EXPECT_EQ(other->Usage, 0x0B1);
        } else {
            EXPECT_EQ(other, nullptr) << "also listed as another page's key";
        }
    }
    EXPECT_EQ(FindUsage(0x03), nullptr);
    EXPECT_TRUE(UsagesOfInputCode(115).empty());  // Volume Up comes on the consumer page
    ASSERT_NE(FindOtherInputCode(115), nullptr);
    EXPECT_EQ(FindOtherInputCode(115)->Name, "Volume Up");
}

// The media keys' usages, each with the code hid-input's
// hidinput_configure_usage gives it (kernel 6.1) and the name a press shows.
TEST(KeyUsage, MediaKeysArriveAsTheKernelMapsThem) {
    struct Case {
        std::uint16_t Page;
        std::uint16_t Usage;
        int InputCode;
        std::string_view Name;
    };
    const Case cases[] = {
        {0x01, 0x81, 116, "Power"},
        {0x01, 0x82, 142, "Sleep"},
        {0x01, 0x83, 143, "Wake Up"},
        {0x0C, 0x030, 116, "Power"},
        {0x0C, 0x032, 142, "Sleep"},
        {0x0C, 0x06F, 225, "Brightness Up"},
        {0x0C, 0x070, 224, "Brightness Down"},
        {0x0C, 0x0B0, 207, "Play"},   // KEY_PLAY, not KEY_PLAYCD (200)
        {0x0C, 0x0B1, 119, "Pause"},  // KEY_PAUSE, not KEY_PAUSECD (201)
        {0x0C, 0x0B2, 167, "Record"},
        {0x0C, 0x0B3, 208, "Fast Forward"},
        {0x0C, 0x0B4, 168, "Rewind"},
        {0x0C, 0x0B5, 163, "Next Track"},
        {0x0C, 0x0B6, 165, "Previous Track"},
        {0x0C, 0x0B7, 166, "Stop"},
        {0x0C, 0x0B8, 161, "Eject"},
        {0x0C, 0x0CD, 164, "Play/Pause"},
        {0x0C, 0x0E2, 113, "Mute"},
        {0x0C, 0x0E9, 115, "Volume Up"},
        {0x0C, 0x0EA, 114, "Volume Down"},
        {0x0C, 0x183, 171, "Media Player"},
        {0x0C, 0x18A, 155, "Mail"},
        {0x0C, 0x192, 140, "Calculator"},
        {0x0C, 0x194, 144, "My Computer"},  // KEY_FILE, not KEY_COMPUTER (157)
        {0x0C, 0x196, 150, "Browser"},
        {0x0C, 0x19E, 152, "Lock Screen"},
        {0x0C, 0x221, 217, "Search"},
        {0x0C, 0x223, 172, "Home Page"},
        {0x0C, 0x224, 158, "Back"},
        {0x0C, 0x225, 159, "Forward"},
        {0x0C, 0x226, 128, "Browser Stop"},  // KEY_STOP
        {0x0C, 0x227, 173, "Refresh"},
        {0x0C, 0x22A, 156, "Bookmarks"},
    };
    for (const Case& c : cases) {
        // std::hex stays in force for both numbers, so the Mute row is traced as "page 0xc usage
        // 0xe2".
        SCOPED_TRACE(testing::Message() << std::hex << "page 0x" << c.Page << " usage 0x" << c.Usage);
        const OtherInputCode* entry = FindOtherUsage(c.Page, c.Usage);
        // A missing entry is recorded without ending the test, so the remaining rows are still
        // checked and the null pointer is not dereferenced.
        if (entry == nullptr) {
            ADD_FAILURE() << "not in the table";
            continue;
        }
        EXPECT_EQ(entry->InputCode, c.InputCode);
        EXPECT_EQ(entry->Name, c.Name);
        // What a press of the code is called.
        const OtherInputCode* shown = FindOtherInputCode(c.InputCode);
        // Only the name is compared, not the entry, since two usages can share a code: 116 comes
        // from page 0x01 usage 0x81 and from page 0x0C usage 0x030. Both are called "Power", so
        // either entry will do.
        EXPECT_EQ(shown ? shown->Name : "no name", c.Name);
        // Unlike the single lookup above, this one must return every usage of the code, so the
        // entry itself has to be among them.
        const std::vector<const OtherInputCode*> same = OtherUsagesOfInputCode(c.InputCode);
        EXPECT_NE(std::find(same.begin(), same.end(), entry), same.end());
    }
    // The loop shows that each case is in the table; equal sizes then show that the table has
    // nothing beyond the cases. A new table entry therefore needs a new row here.
    EXPECT_EQ(OtherInputCodes().size(), std::size(cases)) << "an entry the cases do not hold";
    // Codes hid-input gives no consumer or system control usage.
    for (int never : {157, 200, 201, 226}) EXPECT_EQ(FindOtherInputCode(never), nullptr) << never;
    EXPECT_EQ(FindOtherUsage(0x0C, 0x0B9), nullptr);
    EXPECT_EQ(FindOtherUsage(0x07, 0x81), nullptr);  // the page counts
}

// A media function is known by the legend of the key that holds its code in
// the factory Fn layer; every other code is no media function.
TEST(KeyUsage, MediaFunctionsAreThoseTheFactoryFnLegendsShow) {
    struct Case {
        const char* Key;
        std::string_view Function;
    };
    const Case cases[] = {
        {"F1", "My Computer"}, {"F4", "Media Player"}, {"F5", "Previous Track"},
        {"F6", "Next Track"},  {"F7", "Play/Pause"},   {"F8", "Stop"},
        {"F9", "Mute"},        {"F10", "Volume Down"}, {"F11", "Volume Up"},
    };
    // Gathers the codes found through the legends, so that the sweep at the end can skip them.
    std::set<int> media_codes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        const MatrixSlot slot = SlotOfKey(c.Key, false);
        ASSERT_NE(slot, NoSlot);
        const std::uint8_t code = FactoryFnTable[static_cast<std::size_t>(slot)];
        // The general meaning says only that the code is a function; which media function it is
        // comes from the separate lookup below.
        EXPECT_EQ(MeaningOfDeviceCode(code).What, DeviceCodeMeaning::Kind::Function);
        const OtherInputCode* function = MediaUsageOfDeviceCode(code);
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(function->Page, ConsumerUsagePage);
        EXPECT_EQ(function->Name, c.Function);
        media_codes.insert(code);
    }
    // Covers the whole range of a byte. The counter is an int because a std::uint8_t would wrap
    // from 255 to 0 and the loop would never end.
    for (int code = 0; code < 256; ++code) {
        if (media_codes.contains(code)) continue;
        EXPECT_EQ(MediaUsageOfDeviceCode(static_cast<std::uint8_t>(code)), nullptr) << code;
    }
}

TEST(KeyUsage, OtherPagesTableIsInOrderAndOneNamePerCode) {
    const std::span<const OtherInputCode> entries = OtherInputCodes();
    std::map<int, std::string_view> names;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const OtherInputCode& entry = entries[i];
        SCOPED_TRACE(std::string(entry.Name));
        if (i > 0) {
            const OtherInputCode& before = entries[i - 1];
            // Pairs compare the page first and the usage second, so page 0x01 usage 0x83 comes
            // before page 0x0C usage 0x030. The strict comparison also rules out the same usage
            // listed twice.
            EXPECT_LT(std::pair(before.Page, before.Usage), std::pair(entry.Page, entry.Usage));
        }
        EXPECT_TRUE(entry.Page == GenericDesktopUsagePage || entry.Page == ConsumerUsagePage);
        EXPECT_FALSE(entry.Name.empty());
        // emplace leaves an existing name in place and returns its position, so a later entry with
        // the same code is compared with the first name seen.
        const auto named = names.emplace(entry.InputCode, entry.Name).first;
        EXPECT_EQ(named->second, entry.Name) << "code " << entry.InputCode << " has two names";
    }
}

TEST(KeyUsage, EveryUsageTheKeyboardCanSendIsNamed) {
    // The binary searches below work only on an ascending list, so this test also relies on the
    // order in which the usages are returned.
    const std::vector<std::uint8_t> usages = UsagesTheKeyboardCanSend();
    for (std::uint8_t usage : usages) EXPECT_NE(FindUsage(usage), nullptr) << int(usage);
    // The modifiers (no Right Win on this keyboard) and the Fn layer's Non-US "\".
    for (std::uint8_t usage : {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0x64, 0x32})
        EXPECT_TRUE(std::binary_search(usages.begin(), usages.end(), usage)) << int(usage);
    // Device code 0xA7 does translate to usage 0xE7, yet the list must leave it out: it holds what
    // this keyboard can send, not everything its codes could mean.
    EXPECT_FALSE(std::binary_search(usages.begin(), usages.end(), std::uint8_t{0xE7}));
}

TEST(KeyUsage, NativeScanCodesAreInputCodesPlusEight) {
    // Scan code 24 gives 24 - 8 = 16. Scan code 8 gives a real input code 0, which differs from no
    // value; 7 lies below the offset and has none, and 0x10000 is refused as too large.
    const std::pair<std::uint32_t, std::optional<int>> cases[] = {
        {0, std::nullopt}, {7, std::nullopt}, {8, 0}, {24, 16}, {66, 58}, {0x10000, std::nullopt}};
    for (const auto& [scan, code] : cases) EXPECT_EQ(InputCodeOfNativeScanCode(scan), code) << scan;
}

}  // namespace
