// Reading HID report descriptors for the feature report the key map goes in.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "device/report_descriptor.h"
#include "device/simulated_keyboard.h"
#include "tests/keyboard_descriptors.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct DescriptorCase {
    const char* Name;
    Bytes Descriptor;
    bool Declares;                        // the key-map report: 64 data bytes, no report id
    std::optional<std::uint64_t> Bits0;   // feature bits without a report id
    bool Complete = true;
};

void PrintTo(const DescriptorCase& c, std::ostream* os) { *os << c.Name; }

// A boot keyboard as HID 1.11's appendix gives it: input and output
// reports, no feature report.
const Bytes BootKeyboard = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15,
                            0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08,
                            0x81, 0x01, 0x95, 0x05, 0x75, 0x01, 0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91,
                            0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x95, 0x06, 0x75, 0x08, 0x15, 0x00,
                            0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};

const Bytes ConsumerControl(std::begin(MediaReportDescriptor), std::end(MediaReportDescriptor));

// The vendor collection with its 64-byte feature report, then variations.
Bytes Vendor(std::uint8_t count, bool with_id = false) {
    Bytes bytes = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01};
    if (with_id) bytes.insert(bytes.end(), {0x85, 0x01});
    bytes.insert(bytes.end(), {0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, count, 0x09, 0x01, 0xB1, 0x02, 0xC0});
    return bytes;
}

Bytes Joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

const DescriptorCase DescriptorCases[] = {
    {"TheKeyboardsOwn", KeyMapReportDescriptor(), true, 512},
    {"VendorFeatureReport", Vendor(64), true, 512},
    {"BootKeyboardHasNone", BootKeyboard, false, std::nullopt},
    {"ConsumerControlHasNone", ConsumerControl, false, std::nullopt},
    {"BootKeyboardThenVendor", Joined(BootKeyboard, Vendor(64)), true, 512},
    {"SixtyThreeBytes", Vendor(63), false, 504},
    {"SixtyFiveBytes", Vendor(65), false, 520},
    {"WithAReportId", Vendor(64, true), false, std::nullopt},
    // 32 bytes twice in one report: 64 in all.
    {"TwoItemsOfOneReport",
     {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x20, 0xB1, 0x02, 0xB1, 0x02, 0xC0}, true, 512},
    // Push and pop restore the size and count of before.
    {"PushAndPop",
     {0x75, 0x08, 0x95, 0x40, 0xA4, 0x75, 0x01, 0x95, 0x01, 0xB4, 0xB1, 0x02}, true, 512},
    // A long item is skipped whole.
    {"LongItemSkipped", Joined({0xFE, 0x02, 0x10, 0xB1, 0xB1}, Vendor(64)), true, 512},
    {"Empty", {}, false, std::nullopt},
    {"CutShortInAnItem", {0x75, 0x08, 0x96, 0x40}, false, std::nullopt, false},
    {"CutShortLongItem", {0xFE, 0x20, 0x10, 0x00}, false, std::nullopt, false},
    // Hostile sizes neither wrap nor pass for 64 bytes.
    {"HugeSizeAndCount", {0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0xB1, 0x02}, false,
     std::uint64_t{1} << 40},
    {"PushesWithoutEnd", Bytes(100, 0xA4), false, std::nullopt, false},
    {"PopsWithoutPush", {0xB4, 0xB4, 0x75, 0x08, 0x95, 0x40, 0xB1, 0x02}, true, 512},
};

class ReportDescriptor : public testing::TestWithParam<DescriptorCase> {};

TEST_P(ReportDescriptor, FindsTheKeyMapReportOnlyWhereItIs) {
    const DescriptorCase& c = GetParam();
    const FeatureReports reports = ReadFeatureReports(c.Descriptor);
    EXPECT_EQ(DeclaresKeyMapReport(reports), c.Declares);
    const auto found = reports.BitsById.find(0);
    const std::optional<std::uint64_t> bits =
        found != reports.BitsById.end() && !reports.UsesReportIds ? std::optional(found->second) : std::nullopt;
    EXPECT_EQ(bits, c.Bits0);
    EXPECT_EQ(reports.Complete, c.Complete);
}

INSTANTIATE_TEST_SUITE_P(Descriptors, ReportDescriptor, testing::ValuesIn(DescriptorCases),
                         [](const testing::TestParamInfo<DescriptorCase>& info) { return std::string(info.param.Name); });

}  // namespace
