/*
 * Exercises the simulated keyboard through the calls a real one would get: which reports it
 * accepts, how it joins three chunks into a table, which handles and ids it honours and how faults
 * set with Fail come out. The tests mostly send reports made by BuildRemapReport, then read back
 * what the keyboard recorded. The last test takes TableLog alone and counts how often it asks for
 * its stream.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sstream>

#include "device/remap_report.h"
#include "device/simulated_keyboard.h"
#include "device/table_log.h"

namespace {

struct RejectCase {
    const char* Name;
    // Edits a well-formed report in place. It takes a vector, not the fixed-size RemapReport,
    // because two rows change the length.
    std::function<void(std::vector<std::uint8_t>&)> Spoil;
    const char* Reason;
};

// Each row breaks one thing. The rows that alter bytes 0 to 5 or 8 leave the checksum in byte 7 as
// it was and still expect the reason of their own field, so a checksum complaint must not hide it.
const RejectCase RejectCases[] = {
    {"short", [](auto& r) { r.pop_back(); }, "length 64, not 65"},
    {"long", [](auto& r) { r.push_back(0); }, "length 66, not 65"},
    {"report number 1", [](auto& r) { r[0] = 1; }, "report number is not 0"},
    {"command 0x69", [](auto& r) { r[1] = 0x69; }, "command byte is not 0x68"},
    {"byte 2 set", [](auto& r) { r[2] = 1; }, "byte 2 is not zero"},
    {"byte 8 set", [](auto& r) { r[8] = 1; }, "byte 8 is not zero"},
    {"offset 57", [](auto& r) { r[3] = 57; }, "offset 57 is not 0, 56 or 112"},
    {"length 55", [](auto& r) { r[5] = 55; }, "chunk length is not 56"},
    {"checksum off by one", [](auto& r) { ++r[7]; }, "checksum mismatch"},
    {"table byte changed", [](auto& r) { r[20] ^= 0x01; }, "checksum mismatch"},
};

struct OpenKeyboard {
    SimulatedKeyboard Keyboard{false};
    // Initialised from Keyboard, so it has to stay declared after it: members are set up in the
    // order of their declaration.
    HidHandle Write = Keyboard.Open(SimulatedKeyboard::KeyboardPath).Value;

    HidError Send(const std::vector<std::uint8_t>& bytes) { return Keyboard.SetFeatureReport(Write, bytes); }
    HidError Send(const RemapReport& report) { return Keyboard.SetFeatureReport(Write, report); }
};

std::vector<std::uint8_t> Bytes(const RemapReport& report) { return {report.begin(), report.end()}; }

TEST(SimulatedKeyboard, RejectsMalformedReportsWithTheReason) {
    for (const RejectCase& c : RejectCases) {
        SCOPED_TRACE(c.Name);
        // A new keyboard for each row, so that the single rejection and the empty report list
        // below belong to this row.
        OpenKeyboard open;
        std::vector<std::uint8_t> report = Bytes(BuildRemapReport(FactoryStdTable, 0));
        c.Spoil(report);
        EXPECT_TRUE(open.Send(report).Failed());
        // Guards the [0] below. Being an ASSERT, it ends the whole test, and the rows after a
        // failing one do not run.
        ASSERT_EQ(open.Keyboard.Rejections().size(), 1u);
        EXPECT_EQ(open.Keyboard.Rejections()[0].Reason, c.Reason);
        // The rejected bytes are kept as they were sent, even at a wrong length of 64 or 66.
        EXPECT_EQ(open.Keyboard.Rejections()[0].Bytes, report);
        EXPECT_TRUE(open.Keyboard.Reports().empty());
    }
}

// A well-formed chunk is accepted whether or not it helps to finish a table, so success of a send
// does not mean that a table has come together.
TEST(SimulatedKeyboard, AssemblesATableOnlyFromAllThreeChunksAfterChunkZero) {
    OpenKeyboard open;
    const KeyCodeTable& table = FactoryFnTable;
    // Chunk 1 and 2 alone complete nothing.
    EXPECT_FALSE(open.Send(BuildRemapReport(table, 1)).Failed());
    EXPECT_FALSE(open.Send(BuildRemapReport(table, 2)).Failed());
    EXPECT_TRUE(open.Keyboard.Tables().empty());
    // This run starts at chunk 0, and the table is complete with its last chunk. The chunks 1 and
    // 2 sent before must not add a second table.
    for (int chunk = 0; chunk < ChunkCount; ++chunk) EXPECT_FALSE(open.Send(BuildRemapReport(table, chunk)).Failed());
    ASSERT_EQ(open.Keyboard.Tables().size(), 1u);
    EXPECT_EQ(open.Keyboard.Tables()[0], table);
    // Two early chunks and the three of the full run: 2 + 3 = 5 accepted reports for one table.
    EXPECT_EQ(open.Keyboard.Reports().size(), 5u);
}

TEST(SimulatedKeyboard, WritesOnlyThroughOpenHandles) {
    SimulatedKeyboard keyboard(false);
    const HidHandle write = keyboard.Open(SimulatedKeyboard::KeyboardPath).Value;
    const RemapReport report = BuildRemapReport(FactoryStdTable, 0);
    EXPECT_EQ(keyboard.SetFeatureReport(HidHandle::None, report).Code, EBADF);
    keyboard.Close(write);
    EXPECT_EQ(keyboard.SetFeatureReport(write, report).Code, EBADF);
    EXPECT_EQ(keyboard.ReadIds(write).Error.Code, EBADF);
    keyboard.Close(write);
    // Four calls above use a handle that is not open, and three of them are checked for EBADF. The
    // count is still 1, so not every refused call is a misuse.
    EXPECT_EQ(keyboard.MisuseCount(), 1);
    EXPECT_TRUE(keyboard.Reports().empty());
}

TEST(SimulatedKeyboard, ListsOnlyTheInterfacesWithTheIdsAsHidapiFilters) {
    SimulatedKeyboard keyboard(false);
    keyboard.AddInterfaceBefore({"/dev/hidraw-mouse", {0x046D, 0xC52B}});
    keyboard.AddInterfaceBefore({"/dev/hidraw-sibling", {0x0C45, 0x6300}});
    keyboard.AddInterfaceAfter({"/dev/hidraw-consumer", SimulatedKeyboard::KeyboardIds, 0x000C});
    const auto paths = [&keyboard](HidIds ids) {
        std::vector<std::string> listed;
        for (const HidInterface& interface : keyboard.Enumerate(ids).Value) listed.push_back(interface.Path);
        return listed;
    };
    const std::string keyboard_path = SimulatedKeyboard::KeyboardPath;
    // The paths are compared in order: interfaces added before the keyboard, in the order of
    // adding, then the keyboard, then those added after. With {0x0C45, 0} the mouse drops out, as
    // its vendor is 0x046D, while the sibling stays despite its other product id.
    const std::pair<HidIds, std::vector<std::string>> cases[] = {
        {SimulatedKeyboard::KeyboardIds, {keyboard_path, "/dev/hidraw-consumer"}},
        {{0x0C45, 0}, {"/dev/hidraw-sibling", keyboard_path, "/dev/hidraw-consumer"}},  // 0: any
        {{0, 0xC52B}, {"/dev/hidraw-mouse"}},
        {{0, 0}, {"/dev/hidraw-mouse", "/dev/hidraw-sibling", keyboard_path, "/dev/hidraw-consumer"}},
        {{0x1234, 0x5678}, {}},
    };
    for (const auto& [ids, expected] : cases) EXPECT_EQ(paths(ids), expected) << ids.VendorId << ":" << ids.ProductId;
}

TEST(SimulatedKeyboard, OpenedDeviceTellsTheIdsItWasOpenedWith) {
    struct Case {
        const char* Name;
        std::optional<SimStep> Fault;
        int Code;    // of ReadIds
        HidIds Ids;  // when it answers
    };
    // Open succeeds in all three rows, even where another device has taken the node. Only ReadIds
    // shows the difference, which is why ids from a listing say nothing certain about the device
    // opened later.
    const Case cases[] = {
        {"as listed", std::nullopt, 0, SimulatedKeyboard::KeyboardIds},
        {"node reused", SimStep::ReplacedBeforeOpen, 0, {0x1234, 0x5678}},
        {"ids unreadable", SimStep::ReadIds, EIO, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SimulatedKeyboard keyboard(false);
        // Set before Open, since the replacement has to be in place by the time the node is
        // opened.
        if (c.Fault) keyboard.Fail(*c.Fault);
        const HidResult<HidHandle> opened = keyboard.Open(SimulatedKeyboard::KeyboardPath);
        ASSERT_TRUE(opened.Ok());
        const HidResult<HidIds> ids = keyboard.ReadIds(opened.Value);
        EXPECT_EQ(ids.Error.Code, c.Code);
        EXPECT_EQ(ids.Value.VendorId, c.Ids.VendorId);
        EXPECT_EQ(ids.Value.ProductId, c.Ids.ProductId);
        keyboard.Close(opened.Value);
    }
}

TEST(SimulatedKeyboard, ListFaultsGiveTheirCauses) {
    // Both faults also leave the list empty, so the error code alone tells a failed listing from
    // one that found nothing.
    for (const auto& [step, code] : {std::pair{SimStep::List, EIO}, std::pair{SimStep::ListOutOfMemory, ENOMEM}}) {
        SimulatedKeyboard keyboard(false);
        keyboard.Fail(step);
        const HidResult<std::vector<HidInterface>> listed = keyboard.Enumerate(SimulatedKeyboard::KeyboardIds);
        EXPECT_EQ(listed.Error.Code, code);
        EXPECT_TRUE(listed.Value.empty());
    }
}

TEST(SimulatedKeyboard, ListingToolsSeeUsagePagesAndAccess) {
    SimulatedKeyboard keyboard(false);
    keyboard.AddInterfaceAfter({"/dev/hidraw-consumer", SimulatedKeyboard::KeyboardIds, 0x000C});
    keyboard.AddInterfaceAfter({"/dev/hidraw-unknown", SimulatedKeyboard::KeyboardIds, std::nullopt});
    // The fault concerns the keyboard's own node: the probe there gives EACCES, while the consumer
    // interface with the same ids still answers 0.
    keyboard.Fail(SimStep::WriteOpenAccess);
    const HidResult<std::vector<HidInterface>> listed = keyboard.Enumerate(SimulatedKeyboard::KeyboardIds);
    ASSERT_EQ(listed.Value.size(), 3u);
    EXPECT_EQ(listed.Value[0].UsagePage, std::optional<std::uint16_t>(0x0001));
    EXPECT_EQ(listed.Value[1].UsagePage, std::optional<std::uint16_t>(0x000C));
    // An unknown usage page stays without a value and is not turned into 0.
    EXPECT_EQ(listed.Value[2].UsagePage, std::nullopt);
    EXPECT_EQ(keyboard.ProbeWriteAccess(SimulatedKeyboard::KeyboardPath).Code, EACCES);
    EXPECT_EQ(keyboard.ProbeWriteAccess("/dev/hidraw-consumer").Code, 0);
}

}  // namespace

// The window's start makes no C++ stream (each costs the process the C++
// locale), so a log onto stderr asks for its stream only with a table.
TEST(TableLog, AsksForItsStreamOnlyWhenATableArrives) {
    std::ostringstream written;
    int asked = 0;
    {
        // The comma expression counts the request and then yields the stream by reference. The
        // block ends before the count is checked, so destroying an idle log must not ask either.
        TableLog idle([&]() -> std::ostream& { return ++asked, written; });
        EXPECT_EQ(idle.Finish(), std::nullopt);
    }
    EXPECT_EQ(asked, 0);

    TableLog log([&]() -> std::ostream& { return ++asked, written; });
    KeyCodeTable table{};
    table[0] = 0xAB;
    log.Write(table);
    log.Write(table);
    // Two tables, two requests: the log asks again at each write and does not keep the stream from
    // the first.
    EXPECT_EQ(asked, 2);
    const std::string line = TableLogLine(table) + '\n';
    // TableLogLine gives the text without a line end; the log adds one after each table, and equal
    // tables in a row are both written.
    EXPECT_EQ(written.str(), line + line);
    EXPECT_EQ(log.Finish(), std::nullopt);
}
