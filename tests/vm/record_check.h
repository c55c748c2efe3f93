#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/key_matrix.h"

// One feature report as a VM peer recorded it.
struct RecordedReport {
    int Device = -1;
    long long TimeMicros = 0;
    std::string Verdict;  // "ok", "refused" or "bad:<why>"
    std::vector<std::uint8_t> Bytes;
};

// Reads the peer's record; false with `error` set when a line does not parse.
bool ReadRecord(const std::string& path, std::vector<RecordedReport>& reports, std::string& error);

// What a peer sees of a feature report: uhid hands over the report number and
// the 64 data bytes; a USB device gets the number in SET_REPORT's wValue and
// only the 64 data bytes in the data stage.
enum class ReportFraming { NumberFirst, DataOnly };

// Empty when the record holds exactly the three chunks of `table`, all taken by
// `device`, in chunk order, byte for byte as `framing` has them, at least 10 ms
// apart; else what is wrong.
std::string CheckTableArrived(const std::vector<RecordedReport>& reports, const KeyCodeTable& table, int device,
                              ReportFraming framing);
