#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>

// What an interface's HID report descriptor says of its feature reports, as
// far as choosing the interface that takes the key-map reports needs: each
// feature report's size by report id (0 when the descriptor uses none), and
// whether the descriptor was read to its end. Every item is bounded by the
// bytes given: a hostile or cut-short descriptor gives what was read before
// the fault, never more.
struct FeatureReports {
    std::map<std::uint8_t, std::uint64_t> BitsById;
    bool UsesReportIds = false;
    bool Complete = true;  // false: cut short, or a push stack too deep
};

FeatureReports ReadFeatureReports(std::span<const std::uint8_t> descriptor);

// Whether the interface takes our reports: it declares a feature report of
// 64 data bytes without a report id, the shape the key-map reports have.
bool DeclaresKeyMapReport(const FeatureReports& reports);

// The kernel's largest report descriptor (HID_MAX_DESCRIPTOR_SIZE).
inline constexpr std::size_t MaxReportDescriptorSize = 4096;
