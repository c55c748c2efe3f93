/*
 * Walks a HID report descriptor item by item, keeping the global settings in force and adding up
 * feature bits for each report id. Main items consume those settings, Push and Pop save and
 * restore them, and tags of no interest are stepped over by their size. The second function takes
 * the finished totals and decides whether they have the shape of the key-map report.
 */
#include "device/report_descriptor.h"

#include <algorithm>
#include <vector>

namespace {

// Item types and the tags read here (HID 1.11, 6.2.2).
constexpr unsigned MainItem = 0, GlobalItem = 1;
// FeatureTag and PopTag are both 0xB; only the item type tells them apart, so the type must be
// tested before the tag.
constexpr unsigned FeatureTag = 0xB;
constexpr unsigned ReportSizeTag = 0x7, ReportIdTag = 0x8, ReportCountTag = 0x9, PushTag = 0xA, PopTag = 0xB;
constexpr std::uint8_t LongItemPrefix = 0xFE;
constexpr std::size_t MaxPushDepth = 32;
// Far above any real report (the kernel takes 16 KiB at most), so that a
// hostile size and count cannot wrap the sum.
constexpr std::uint64_t MaxBits = std::uint64_t{1} << 40;

struct Globals {
    std::uint64_t ReportSize = 0;
    std::uint64_t ReportCount = 0;
    std::uint8_t ReportId = 0;
};

}  // namespace

FeatureReports ReadFeatureReports(std::span<const std::uint8_t> descriptor) {
    FeatureReports reports;
    Globals globals;
    std::vector<Globals> pushed;
    std::size_t at = 0;
    while (at < descriptor.size()) {
        const std::uint8_t prefix = descriptor[at];
        if (prefix == LongItemPrefix) {
            // Long items carry nothing read here: skipped whole.
            if (descriptor.size() - at < 3) break;
            const std::size_t length = descriptor[at + 1];
            if (descriptor.size() - at - 3 < length) break;
            at += 3 + length;
            continue;
        }
        // Size code 3 means four bytes, the others mean themselves. Prefix 0x26 has code 2, so
        // bytes FF 00 follow and read low byte first as 255.
        const std::size_t size = (prefix & 0x3u) == 3 ? 4 : (prefix & 0x3u);
        if (descriptor.size() - at - 1 < size) break;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i) value |= std::uint32_t{descriptor[at + 1 + i]} << (8 * i);
        at += 1 + size;
        const unsigned type = (prefix >> 2) & 0x3u;
        const unsigned tag = prefix >> 4;
        if (type == MainItem && tag == FeatureTag) {
            std::uint64_t& bits = reports.BitsById[globals.ReportId];
            // Several Feature items under one id add up. Size 8 with count 64 adds 512 bits.
            bits = std::min(MaxBits, bits + std::min(MaxBits, globals.ReportSize * globals.ReportCount));
        } else if (type == GlobalItem) {
            switch (tag) {
            // Size and count are each held to 2^20, so their product is at most 2^40 and cannot
            // wrap 64 bits.
            case ReportSizeTag: globals.ReportSize = std::min<std::uint64_t>(value, MaxBits >> 20); break;
            case ReportCountTag: globals.ReportCount = std::min<std::uint64_t>(value, MaxBits >> 20); break;
            case ReportIdTag:
                globals.ReportId = static_cast<std::uint8_t>(value);
                reports.UsesReportIds = true;
                break;
            case PushTag:
                if (pushed.size() == MaxPushDepth) {
                    reports.Complete = false;
                    return reports;
                }
                pushed.push_back(globals);
                break;
            case PopTag:
                if (!pushed.empty()) {
                    globals = pushed.back();
                    pushed.pop_back();
                }
                break;
            default: break;
            }
        }
    }
    // Each break leaves the position on the item that was cut short, so reaching the exact end
    // proves that no item was.
    reports.Complete = reports.Complete && at == descriptor.size();
    return reports;
}

bool DeclaresKeyMapReport(const FeatureReports& reports) {
    constexpr std::uint64_t KeyMapReportBits = 64 * 8;
    if (reports.UsesReportIds) return false;
    const auto found = reports.BitsById.find(0);
    return found != reports.BitsById.end() && found->second == KeyMapReportBits;
}
