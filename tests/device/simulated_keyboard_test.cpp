#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "device/remap_report.h"
#include "device/simulated_keyboard.h"

namespace {

struct RejectCase {
    const char* Name;
    std::function<void(std::vector<std::uint8_t>&)> Spoil;
    const char* Reason;
};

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
    HidInterfaceList List = Keyboard.ListInterfaces().Value;
    HidHandle Write = Keyboard.OpenForWrite(SimulatedKeyboard::KeyboardPath).Value;

    HidError Send(const std::vector<std::uint8_t>& bytes) { return Keyboard.SetFeatureReport(Write, bytes); }
    HidError Send(const RemapReport& report) { return Keyboard.SetFeatureReport(Write, report); }
};

std::vector<std::uint8_t> Bytes(const RemapReport& report) { return {report.begin(), report.end()}; }

TEST(SimulatedKeyboard, RejectsMalformedReportsWithTheReason) {
    for (const RejectCase& c : RejectCases) {
        SCOPED_TRACE(c.Name);
        OpenKeyboard open;
        std::vector<std::uint8_t> report = Bytes(BuildRemapReport(FactoryStdTable, 0));
        c.Spoil(report);
        EXPECT_TRUE(open.Send(report).Failed());
        ASSERT_EQ(open.Keyboard.Rejections().size(), 1u);
        EXPECT_EQ(open.Keyboard.Rejections()[0].Reason, c.Reason);
        EXPECT_EQ(open.Keyboard.Rejections()[0].Bytes, report);
        EXPECT_TRUE(open.Keyboard.Reports().empty());
    }
}

TEST(SimulatedKeyboard, AssemblesATableOnlyFromAllThreeChunksAfterChunkZero) {
    OpenKeyboard open;
    const KeyCodeTable& table = FactoryFnTable;
    // Chunk 1 and 2 alone complete nothing.
    EXPECT_FALSE(open.Send(BuildRemapReport(table, 1)).Failed());
    EXPECT_FALSE(open.Send(BuildRemapReport(table, 2)).Failed());
    EXPECT_TRUE(open.Keyboard.Tables().empty());
    for (int chunk = 0; chunk < ChunkCount; ++chunk) EXPECT_FALSE(open.Send(BuildRemapReport(table, chunk)).Failed());
    ASSERT_EQ(open.Keyboard.Tables().size(), 1u);
    EXPECT_EQ(open.Keyboard.Tables()[0], table);
    EXPECT_EQ(open.Keyboard.Reports().size(), 5u);
}

TEST(SimulatedKeyboard, WritesOnlyThroughHandlesOpenForWriting) {
    SimulatedKeyboard keyboard(false);
    const HidInterfaceList list = keyboard.ListInterfaces().Value;
    const HidHandle query = keyboard.OpenForQuery(SimulatedKeyboard::KeyboardPath).Value;
    const RemapReport report = BuildRemapReport(FactoryStdTable, 0);
    EXPECT_EQ(keyboard.SetFeatureReport(query, report).Code, EBADF);
    EXPECT_EQ(keyboard.SetFeatureReport(HidHandle::None, report).Code, EBADF);
    keyboard.Close(query);
    EXPECT_EQ(keyboard.SetFeatureReport(query, report).Code, EBADF);
    keyboard.Close(query);
    EXPECT_EQ(keyboard.MisuseCount(), 1);
    keyboard.FreeList(list);
    EXPECT_EQ(keyboard.OpenListCount(), 0);
    EXPECT_TRUE(keyboard.Reports().empty());
}

TEST(SimulatedKeyboard, ListingToolsSeeUsagePagesAndAccess) {
    SimulatedKeyboard keyboard(false);
    keyboard.AddInterfaceAfter({"/dev/hidraw-consumer", SimulatedKeyboard::KeyboardIds, 0x000C});
    keyboard.Fail(SimStep::WriteOpenAccess);
    const HidInterfaceList list = keyboard.ListInterfaces().Value;
    ASSERT_EQ(list.Count, 2u);
    EXPECT_EQ(keyboard.InterfaceUsagePage(list, 0), std::optional<std::uint16_t>(0x0001));
    EXPECT_EQ(keyboard.InterfaceUsagePage(list, 1), std::optional<std::uint16_t>(0x000C));
    EXPECT_EQ(keyboard.InterfaceUsagePage(list, 2), std::nullopt);
    EXPECT_EQ(keyboard.ProbeWriteAccess(SimulatedKeyboard::KeyboardPath).Code, EACCES);
    EXPECT_EQ(keyboard.ProbeWriteAccess("/dev/hidraw-consumer").Code, 0);
    keyboard.FreeList(list);
}

}  // namespace
