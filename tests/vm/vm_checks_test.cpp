// The VM test's two judges must be able to say no: the peer's chunk check and
// the check of what the peer recorded.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "device/remap_report.h"
#include "tests/vm/chunk_check.h"
#include "tests/vm/key_code_check.h"
#include "tests/vm/record_check.h"

namespace {

// Hands over the whole report, with the report number still at byte 0, the way uhid delivers it.
// `next_chunk` is the chunk that is due, and an empty answer means the report was accepted.
std::string Check(const RemapReport& report, int next_chunk) {
    return CheckChunk(report.data(), report.size(), next_chunk);
}

// Each chunk is offered while it is the one due, so the order rule cannot be what refuses it.
// ChunkIndex must then read the same number back from the report's own bytes, since the uhid peer
// derives the next chunk due from it.
TEST(PeerChunkCheck, TakesTheThreeChunksOfBothFactoryTablesInOrder) {
    for (const KeyCodeTable* table : {&FactoryStdTable, &FactoryFnTable}) {
        for (int chunk = 0; chunk < ChunkCount; ++chunk) {
            const RemapReport report = BuildRemapReport(*table, chunk);
            EXPECT_EQ(Check(report, chunk), "") << "chunk " << chunk;
            EXPECT_EQ(ChunkIndex(report.data()), chunk);
        }
    }
}

// The checksums are literals, so a mistake made alike in building and in checking a report would
// still show up here.
TEST(PeerChunkCheck, AgreesWithTheKnownChecksums) {
    const std::uint8_t std_checksums[] = {0x10, 0xA2, 0xDE};
    for (int chunk = 0; chunk < ChunkCount; ++chunk) {
        RemapReport report = BuildRemapReport(FactoryStdTable, chunk);
        // ASSERT rather than EXPECT: the step below proves something only if the right checksum
        // was there first. None of the three literals is 0, so writing 0 is sure to make the
        // checksum wrong.
        ASSERT_EQ(report[ChecksumByte], std_checksums[chunk]);
        report[ChecksumByte] = 0;
        EXPECT_EQ(Check(report, chunk), "checksum") << "chunk " << chunk;
    }
}

// `Chunk` serves both as the chunk built and as the chunk due, which keeps "chunk-order" from
// hiding the fault under test. `Spoil` changes the report in place, and `Reason` is the complete
// answer.
struct Spoiled {
    const char* Name;
    int Chunk;
    std::function<void(RemapReport&)> Spoil;
    const char* Reason;
};

TEST(PeerChunkCheck, RefusesEveryKindOfBrokenChunk) {
    // The checksum byte is not recomputed after a change. A spoiled header field must still be
    // answered by its own name, while a changed table byte, which no header rule covers, must come
    // out as "checksum". The last case increments an 8-bit value, which differs from the old one
    // even if it wraps from 0xFF to 0.
    const Spoiled cases[] = {
        {"report number", 0, [](RemapReport& r) { r[0] = 1; }, "report-number-byte"},
        {"command", 0, [](RemapReport& r) { r[ChunkCommandByte] = 0x69; }, "command"},
        {"byte 2", 1, [](RemapReport& r) { r[2] = 1; }, "reserved-byte-2"},
        {"byte 4", 1, [](RemapReport& r) { r[4] = 1; }, "reserved-byte-4"},
        {"byte 6", 2, [](RemapReport& r) { r[6] = 1; }, "reserved-byte-6"},
        {"byte 8", 2, [](RemapReport& r) { r[8] = 1; }, "reserved-byte-8"},
        {"offset", 1, [](RemapReport& r) { r[ChunkOffsetByte] = 57; }, "offset"},
        {"length", 0, [](RemapReport& r) { r[ChunkLengthByte] = 55; }, "length"},
        {"table byte", 2, [](RemapReport& r) { ++r[RemapReportSize - 1]; }, "checksum"},
    };
    for (const Spoiled& c : cases) {
        // A fresh report for each case, so that one fault does not carry over into the next.
        RemapReport report = BuildRemapReport(FactoryFnTable, c.Chunk);
        c.Spoil(report);
        EXPECT_EQ(Check(report, c.Chunk), c.Reason) << c.Name;
    }
}

TEST(PeerChunkCheck, WantsSixtyFiveBytes) {
    const RemapReport report = BuildRemapReport(FactoryStdTable, 0);
    // Starting one byte in and passing one byte less leaves 64 valid data bytes without their
    // report number. The answer must name the size received, 65 - 1 = 64.
    EXPECT_EQ(CheckChunk(report.data() + 1, RemapReportSize - 1, 0), "size-64");
}

// The USB peer sees only the data stage: the 64 bytes after the report number.
TEST(PeerChunkCheck, DataStageTakesTheSixtyFourDataBytesOfEachChunk) {
    for (const KeyCodeTable* table : {&FactoryStdTable, &FactoryFnTable}) {
        for (int chunk = 0; chunk < ChunkCount; ++chunk) {
            const RemapReport report = BuildRemapReport(*table, chunk);
            EXPECT_EQ(CheckChunkData(report.data() + 1, RemapReportSize - 1, chunk), "") << "chunk " << chunk;
            // ChunkIndexOfData counts from the first data byte and ChunkIndex from the report
            // number, so each needs its own starting pointer to give the same chunk.
            EXPECT_EQ(ChunkIndexOfData(report.data() + 1), chunk);
        }
    }
}

TEST(PeerChunkCheck, DataStageRefusesTheReportNumberAndBrokenChunks) {
    // The cases differ in start, length and chunk due as well as in bytes, so each makes its own
    // call to CheckChunkData instead of only spoiling a report.
    struct Case {
        const char* Name;
        std::function<std::string(RemapReport&)> Check;
        const char* Reason;
    };
    const Case cases[] = {
        {"report number in front", [](RemapReport& r) { return CheckChunkData(r.data(), r.size(), 1); }, "size-65"},
        {"short", [](RemapReport& r) { return CheckChunkData(r.data() + 1, r.size() - 2, 1); }, "size-63"},
        {"checksum",
         [](RemapReport& r) {
             // ChecksumByte is an index into the full report with its number in front, so the
             // change is made on `r` before the pointer moves one byte on.
             ++r[ChecksumByte];
             return CheckChunkData(r.data() + 1, r.size() - 1, 1);
         },
         "checksum"},
        {"order", [](RemapReport& r) { return CheckChunkData(r.data() + 1, r.size() - 1, 2); }, "chunk-order"},
    };
    for (const Case& c : cases) {
        // Every case gets chunk 1, so passing 1 as the chunk due is right and passing 2 breaks
        // only the order.
        RemapReport report = BuildRemapReport(FactoryStdTable, 1);
        EXPECT_EQ(c.Check(report), c.Reason) << c.Name;
    }
}

// Chunk 0 has to be accepted whatever is due. After a whole table the uhid peer holds 2 + 1 = 3 as
// the next chunk, which no report carries, and an upload that broke off leaves it at 1 or 2.
TEST(PeerChunkCheck, ChunksFollowInOrderButATableMayStartOver) {
    EXPECT_EQ(Check(BuildRemapReport(FactoryStdTable, 2), 1), "chunk-order");
    EXPECT_EQ(Check(BuildRemapReport(FactoryStdTable, 1), 0), "chunk-order");
    EXPECT_EQ(Check(BuildRemapReport(FactoryStdTable, 0), 2), "");
}

// A record as the peer writes it: one line per report.
class RecordCheck : public ::testing::Test {
protected:
    // `Report` keeps all its bytes, number included; Judge leaves the number out when the record
    // is to look like the USB peer's.
    struct Line {
        int Device;
        long long Micros;
        std::string Verdict;
        RemapReport Report;
    };

    static Line Chunk(int chunk, long long micros, const KeyCodeTable& table = FactoryStdTable) {
        return {0, micros, "ok", BuildRemapReport(table, chunk)};
    }

    // The gaps are 10000 us and 10500 us, so the first sits exactly on the 10 ms minimum. Cases
    // that spoil one thing rely on everything else here being right.
    std::vector<Line> Good() const { return {Chunk(0, 1000), Chunk(1, 11000), Chunk(2, 21500)}; }

    // written: how the lines hold the reports; checked: what the check expects.
    std::string Judge(const std::vector<Line>& lines, const KeyCodeTable& table = FactoryStdTable, int device = 0,
                      ReportFraming written = ReportFraming::NumberFirst,
                      ReportFraming checked = ReportFraming::NumberFirst) const {
        {
            // Opening the file empties it, so nothing is left from an earlier call. The enclosing
            // block closes it, which flushes the lines before ReadRecord opens the same path.
            std::ofstream file(Path);
            for (const Line& line : lines) {
                file << "dev=" << line.Device << " t_us=" << line.Micros << " verdict=" << line.Verdict << " report=";
                const std::size_t first = written == ReportFraming::DataOnly ? 1 : 0;
                for (std::uint8_t b : std::span(line.Report).subspan(first)) {
                    char hex[3];
                    std::snprintf(hex, sizeof hex, "%02x", b);
                    file << hex;
                }
                file << "\n";
            }
        }
        std::vector<RecordedReport> reports;
        std::string error;
        // The prefix keeps a parse failure from looking like an empty answer, which would mean
        // success, or like one of the judge's own answers.
        if (!ReadRecord(Path, reports, error)) return "unreadable: " + error;
        return CheckTableArrived(reports, table, device, checked);
    }

    // One path serves the whole fixture, and whoever writes it replaces the previous content.
    std::string Path = ::testing::TempDir() + "vm_record_check.rec";
};

TEST_F(RecordCheck, TakesThreeExactChunksTenMillisecondsApart) {
    EXPECT_EQ(Judge(Good()), "");
    // Both gaps are exactly 10000 us, so the minimum is inclusive, and a first time stamp of 0 is
    // valid.
    EXPECT_EQ(Judge({Chunk(0, 0, FactoryFnTable), Chunk(1, 10000, FactoryFnTable), Chunk(2, 20000, FactoryFnTable)},
                    FactoryFnTable),
              "");
}

TEST_F(RecordCheck, SaysWhatIsWrong) {
    struct Case {
        const char* Name;
        std::function<void(std::vector<Line>&)> Spoil;
        const char* Reason;  // start of the answer
    };
    // Answers count reports from 1, so l[1] is report 2. The count has to be judged first: the
    // extra report repeats the last time stamp and would otherwise fail on pace. The order case
    // swaps only the bytes and leaves times and devices right. The pace case gives 11000 + 9999 =
    // 20999, one microsecond short.
    const Case cases[] = {
        {"missing chunk", [](std::vector<Line>& l) { l.pop_back(); }, "expected 3 reports, got 2"},
        {"extra report", [](std::vector<Line>& l) { l.push_back(l.back()); }, "expected 3 reports, got 4"},
        {"order", [](std::vector<Line>& l) { std::swap(l[1].Report, l[2].Report); }, "report 2: bytes"},
        {"byte", [](std::vector<Line>& l) { l[2].Report[30] ^= 1; }, "report 3: bytes"},
        {"pace", [](std::vector<Line>& l) { l[2].Micros = l[1].Micros + 9999; }, "report 3: only 9999 us"},
        {"device", [](std::vector<Line>& l) { l[1].Device = 1; }, "report 2: went to device 1"},
        {"refused", [](std::vector<Line>& l) { l[0].Verdict = "refused"; }, "report 1: the keyboard"},
    };
    for (const Case& c : cases) {
        std::vector<Line> lines = Good();
        c.Spoil(lines);
        const std::string answer = Judge(lines);
        // rfind with position 0 can match only at the start, so this tests for a prefix and leaves
        // the details after it free.
        EXPECT_EQ(answer.rfind(c.Reason, 0), 0u) << c.Name << ": " << answer;
    }
}

TEST_F(RecordCheck, ReportsAreJudgedAsThePeerReceivesThem) {
    using enum ReportFraming;
    struct Case {
        ReportFraming Written;
        ReportFraming Checked;
        const char* Answer;  // start of the answer
    };
    // A mismatch shifts all bytes by one and changes the length, 65 against 64, so it must already
    // show at the first report.
    const Case cases[] = {
        {NumberFirst, NumberFirst, ""},
        {DataOnly, DataOnly, ""},
        {NumberFirst, DataOnly, "report 1: bytes"},
        {DataOnly, NumberFirst, "report 1: bytes"},
    };
    for (const Case& c : cases) {
        const std::string answer = Judge(Good(), FactoryStdTable, 0, c.Written, c.Checked);
        // Every string starts with the empty prefix, so the test below would pass for any answer;
        // acceptance needs an exact comparison.
        if (*c.Answer == '\0') {
            EXPECT_EQ(answer, "");
        } else {
            EXPECT_EQ(answer.rfind(c.Answer, 0), 0u) << answer;
        }
    }
}

// The lines hold the std table. To fail at report 1, the two tables must already differ within
// their first chunk.
TEST_F(RecordCheck, OtherTableIsNotTaken) { EXPECT_EQ(Judge(Good(), FactoryFnTable).rfind("report 1: bytes", 0), 0u); }

TEST_F(RecordCheck, ChecksTheDeviceAskedFor) {
    // All lines say device 0 and are otherwise right, so only the device asked for can cause the
    // refusal.
    EXPECT_EQ(Judge(Good(), FactoryStdTable, 1).rfind("report 1: went to device 0", 0), 0u);
}

// Two ways to fail: a time that is not a number, which must be named in `error`, and a file that
// does not exist, where only the false result is checked.
TEST_F(RecordCheck, UnreadableLineIsAnError) {
    { std::ofstream(Path) << "dev=0 t_us=x verdict=ok report=00\n"; }
    std::vector<RecordedReport> reports;
    std::string error;
    EXPECT_FALSE(ReadRecord(Path, reports, error));
    EXPECT_NE(error.find("unreadable line"), std::string::npos);
    EXPECT_FALSE(ReadRecord(Path + ".none", reports, error));
}

}  // namespace

namespace {

// The key-code judge: a run as the kernel gives it passes; a wrong code, a
// wrong scan value, a lost press or an extra one fails.
TEST(KeyCodeCheck, SaysNoToAnyPressThatDoesNotMapBack) {
    // 0x31 and 0x32 share input code 43, so the code alone cannot tell which was pressed; the scan
    // value does, being the page in the upper 16 bits and the usage below, 0x07 and 0x32 giving
    // 0x70032.
    const std::vector<std::uint8_t> sent{0x04, 0x31, 0x32, 0xE0};
    // A, "\", Non-US # (both KEY_BACKSLASH), Left Ctrl.
    const std::vector<KeyPressSeen> kernel{{30, 0x70004}, {43, 0x70031}, {43, 0x70032}, {29, 0x700E0}};
    EXPECT_EQ(CheckKeyPresses(sent, kernel), "");
    struct Case {
        const char* What;
        std::vector<KeyPressSeen> Presses;
        const char* Problem;
    };
    // Each case breaks one thing. Scan 458757 is 0x70005, reported with the code that is right for
    // 0x04. With two of four presses seen, the first missing is sent[2], 0x32. Five presses for
    // four usages leave one extra.
    const Case cases[] = {
        {"wrong code",
         {{30, 0x70004}, {43, 0x70031}, {43, 0x70032}, {97, 0x700E0}},
         "usage 0xE0 arrived as input code 97, which Quillo's table does not map back to it"},
        {"wrong scan",
         {{30, 0x70005}, {43, 0x70031}, {43, 0x70032}, {29, 0x700E0}},
         "usage 0x04: the kernel reported scan 458757"},
        {"lost press", {{30, 0x70004}, {43, 0x70031}}, "only 2 of 4 presses arrived; the first missing is usage 0x32"},
        {"extra press",
         {{30, 0x70004}, {43, 0x70031}, {43, 0x70032}, {29, 0x700E0}, {30, 0x70004}},
         "1 presses more than sent"},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckKeyPresses(sent, c.Presses), c.Problem) << c.What;
}

// The media-key judge: Play, My Computer, the system's Power Down and the
// consumer page's Pause as the kernel gives them pass; a code the table does
// not give (the kernel's KEY_PLAYCD for Play), a wrong scan value, a usage the
// table lacks, a lost press or an extra one fails.
TEST(KeyCodeCheck, SaysNoToAMediaKeyThatDoesNotArriveAsTheTableSays) {
    const std::vector<MediaKeyUsage> sent{{0x0C, 0x0B0}, {0x0C, 0x194}, {0x01, 0x81}, {0x0C, 0x0B1}};
    const std::vector<KeyPressSeen> kernel{{207, 0xC00B0}, {144, 0xC0194}, {116, 0x10081}, {119, 0xC00B1}};
    EXPECT_EQ(CheckMediaKeyPresses(sent, kernel), "");
    struct Case {
        const char* What;
        // Each case has its own list because the usage the table lacks cannot be part of `sent`,
        // whose run has to pass.
        std::vector<MediaKeyUsage> Sent;
        std::vector<KeyPressSeen> Presses;
        const char* Problem;
    };
    // 786480 is 0xC0030, a consumer page scan where 0x10081 was due; its code 116 stays right, so
    // only the scan can fail. The usage missing from the table comes with its matching scan,
    // 0xC00B9, which leaves the table lookup as the only thing to refuse it.
    const Case cases[] = {
        {"wrong code",
         sent,
         {{200, 0xC00B0}, {144, 0xC0194}, {116, 0x10081}, {119, 0xC00B1}},
         "usage 0x0C:0x0B0 arrived as input code 200, Quillo's table says 207"},
        {"wrong scan",
         sent,
         {{207, 0xC00B0}, {144, 0xC0194}, {116, 0xC0030}, {119, 0xC00B1}},
         "usage 0x01:0x081: the kernel reported scan 786480"},
        {"not in the table", {{0x0C, 0x0B9}}, {{410, 0xC00B9}}, "usage 0x0C:0x0B9 is not in Quillo's table"},
        {"lost press", sent, {{207, 0xC00B0}}, "only 1 of 4 presses arrived; the first missing is usage 0x0C:0x194"},
        {"extra press",
         sent,
         {{207, 0xC00B0}, {144, 0xC0194}, {116, 0x10081}, {119, 0xC00B1}, {119, 0xC00B1}},
         "1 presses more than sent"},
    };
    // The whole message is compared, not just its start, so rewording an answer of the judge means
    // changing these texts too.
    for (const Case& c : cases) EXPECT_EQ(CheckMediaKeyPresses(c.Sent, c.Presses), c.Problem) << c.What;
}

}  // namespace
