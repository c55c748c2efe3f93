/*
 * Turns a peer's text record into reports and judges whether they carry a given key table.
 * ReadRecord gives up at the first bad line. CheckTableArrived then compares the bytes with what
 * the program's own BuildRemapReport gives, so the peer's recorded verdict and the byte comparison
 * are two separate checks.
 */
#include "tests/vm/record_check.h"

#include <fstream>
#include <sstream>

#include "device/remap_report.h"

namespace {

// The keyboard needs this much time between two chunks.
constexpr long long MinGapMicros = 10'000;

// Fields are split at white space and must come in the order asked for: "t_us=1500" gives "1500"
// for the key t_us, while another key in that place fails and leaves value as it was.
bool TakeField(std::istringstream& line, const std::string& key, std::string& value) {
    std::string word;
    if (!(line >> word) || word.rfind(key + "=", 0) != 0) return false;
    value = word.substr(key.size() + 1);
    return true;
}

bool ParseHex(const std::string& text, std::vector<std::uint8_t>& bytes) {
    if (text.size() % 2 != 0) return false;
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        std::size_t used = 0;
        // The conversion stops at the first character that is no digit, so "4g" is caught by used
        // being 1. With "g4" it throws instead, which ReadRecord catches.
        const unsigned long value = std::stoul(text.substr(i, 2), &used, 16);
        if (used != 2) return false;
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return true;
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::ostringstream text;
    text << std::hex;
    for (std::uint8_t b : bytes) text << (b < 16 ? "0" : "") << static_cast<int>(b);
    return text.str();
}

}  // namespace

bool ReadRecord(const std::string& path, std::vector<RecordedReport>& reports, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    // Cleared once the file is open; a bad line later leaves the reports before it in place. An
    // empty file gives no reports and no error.
    reports.clear();
    std::string text;
    for (int number = 1; std::getline(file, text); ++number) {
        std::istringstream line(text);
        std::string device, time, hex;
        RecordedReport report;
        bool parsed = TakeField(line, "dev", device) && TakeField(line, "t_us", time) &&
                      TakeField(line, "verdict", report.Verdict) && TakeField(line, "report", hex);
        try {
            parsed = parsed && ParseHex(hex, report.Bytes);
            if (parsed) {
                report.Device = std::stoi(device);
                report.TimeMicros = std::stoll(time);
            }
        } catch (const std::exception&) {
            parsed = false;
        }
        if (!parsed) {
            error = path + ":" + std::to_string(number) + ": unreadable line: " + text;
            return false;
        }
        reports.push_back(report);
    }
    return true;
}

std::string CheckTableArrived(const std::vector<RecordedReport>& reports, const KeyCodeTable& table, int device,
                              ReportFraming framing) {
    // The count has to be settled first, as the loop below indexes reports by chunk.
    if (reports.size() != static_cast<std::size_t>(ChunkCount)) {
        return "expected " + std::to_string(ChunkCount) + " reports, got " + std::to_string(reports.size());
    }
    for (int chunk = 0; chunk < ChunkCount; ++chunk) {
        const RecordedReport& got = reports[chunk];
        const std::string where = "report " + std::to_string(chunk + 1) + ": ";
        if (got.Verdict != "ok") return where + "the keyboard found it " + got.Verdict;
        if (got.Device != device) {
            return where + "went to device " + std::to_string(got.Device) + ", not " + std::to_string(device);
        }
        const RemapReport expected = BuildRemapReport(table, chunk);
        // DataOnly skips the first byte, the report number, which such a peer does not get in its
        // data.
        const auto first = framing == ReportFraming::DataOnly ? expected.begin() + 1 : expected.begin();
        const std::vector<std::uint8_t> want(first, expected.end());
        if (got.Bytes != want) return where + "bytes " + Hex(got.Bytes) + ", expected " + Hex(want);
        if (chunk > 0) {
            const long long gap = got.TimeMicros - reports[chunk - 1].TimeMicros;
            // A gap of 9,999 us fails and 10,000 passes. Times that run backwards give a negative
            // gap and fail too.
            if (gap < MinGapMicros) return where + "only " + std::to_string(gap) + " us after the last";
        }
    }
    return {};
}
