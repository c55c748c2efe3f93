// libFuzzer target for the reader of HID report descriptors: any bytes, as a
// hostile or broken device may give them. Reading must never crash or read
// beyond the bytes, and what it says must hold together.
#include <cstddef>
#include <cstdint>
#include <span>

#include "device/report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FeatureReports reports = ReadFeatureReports(std::span<const std::uint8_t>(data, size));
    for (const auto& [id, bits] : reports.BitsById) {
        if (bits > (std::uint64_t{1} << 40)) __builtin_trap();
        if (id != 0 && !reports.UsesReportIds) __builtin_trap();
    }
    if (DeclaresKeyMapReport(reports) && (reports.UsesReportIds || reports.BitsById.at(0) != 512)) __builtin_trap();
    return 0;
}
