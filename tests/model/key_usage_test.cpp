// The tables of model/key_usage.h: the keyboard's own codes to HID usages,
// and HID usages to the Linux input codes a program sees.
#include <gtest/gtest.h>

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
    const MatrixSlot slot = KeyNameIndex::Shared().Lookup(label);
    if (slot == NoSlot) return "no slot";
    const DeviceCodeMeaning meaning = MeaningOfDeviceCode(FactoryStdTable[static_cast<std::size_t>(slot)]);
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
    for (const auto& [label, slot] : KeyNameIndex::Shared().AllEntries()) {
        std::string expected = label;
        if (const auto found = renamed.find(label); found != renamed.end()) expected = found->second;
        if (label.starts_with(KeypadPrefix)) expected = "Keypad " + label.substr(KeypadPrefix.size());
        EXPECT_EQ(StdKeySends(label), expected) << "slot " << slot;
    }
}

TEST(KeyUsage, TheKeyboardsOwnCodes) {
    struct Case {
        std::uint8_t Code;
        Kind What;
        std::uint8_t Usage;
    };
    const Case cases[] = {
        {0x00, Kind::Nothing, 0},  {0x04, Kind::Usage, 0x04}, {0x65, Kind::Usage, 0x65}, {0x66, Kind::Function, 0},
        {0x92, Kind::Function, 0}, {0xA0, Kind::Usage, 0xE0}, {0xA7, Kind::Usage, 0xE7}, {0xAF, Kind::FnKey, 0},
        {0xB1, Kind::Function, 0}, {0xF7, Kind::Function, 0}, {0xF8, Kind::Usage, 0x1A}, {0xF9, Kind::Usage, 0x04},
        {0xFA, Kind::Usage, 0x16}, {0xFB, Kind::Usage, 0x07}, {0xFC, Kind::Function, 0},
    };
    for (const Case& c : cases) {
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
        EXPECT_EQ(FindUsage(entry.Usage), &entry);
        const std::vector<const KeyUsage*> back = UsagesOfInputCode(entry.InputCode);
        EXPECT_NE(std::find(back.begin(), back.end(), &entry), back.end());
        // "\" and "Non-US #" share KEY_BACKSLASH; every other code is one usage's.
        EXPECT_EQ(back.size(), entry.InputCode == 43 ? 2u : 1u);
        EXPECT_EQ(FindOtherInputCode(entry.InputCode), nullptr) << "also listed as another page's key";
    }
    EXPECT_EQ(FindUsage(0x03), nullptr);
    EXPECT_TRUE(UsagesOfInputCode(115).empty());  // Volume Up comes on the consumer page
    ASSERT_NE(FindOtherInputCode(115), nullptr);
    EXPECT_EQ(FindOtherInputCode(115)->Name, "Volume Up");
}

TEST(KeyUsage, EveryUsageTheKeyboardCanSendIsNamed) {
    const std::vector<std::uint8_t> usages = UsagesTheKeyboardCanSend();
    for (std::uint8_t usage : usages) EXPECT_NE(FindUsage(usage), nullptr) << int(usage);
    // The modifiers (no Right Win on this keyboard) and the Fn layer's Non-US "\".
    for (std::uint8_t usage : {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0x64, 0x32})
        EXPECT_TRUE(std::binary_search(usages.begin(), usages.end(), usage)) << int(usage);
    EXPECT_FALSE(std::binary_search(usages.begin(), usages.end(), std::uint8_t{0xE7}));
}

TEST(KeyUsage, NativeScanCodesAreInputCodesPlusEight) {
    const std::pair<std::uint32_t, std::optional<int>> cases[] = {
        {0, std::nullopt}, {7, std::nullopt}, {8, 0}, {24, 16}, {66, 58}, {0x10000, std::nullopt}};
    for (const auto& [scan, code] : cases) EXPECT_EQ(InputCodeOfNativeScanCode(scan), code) << scan;
}

}  // namespace
