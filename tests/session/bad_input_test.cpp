#include <gtest/gtest.h>

#include <string>

#include "session/device_context.h"
#include "session/write_session.h"
#include "tests/session/session_test_support.h"

namespace {

// Paths nobody would name a device: control bytes, bytes that are not
// UTF-8, spaces, and very long ones.
std::string OddPath(int i) {
    switch (i % 5) {
    case 0: return "/dev/hidraw" + std::to_string(i);
    case 1: return std::string("/dev/\x01\x02\xFF\xFE") + std::to_string(i);
    case 2: return "/dev/odd path with spaces and 中文 " + std::to_string(i);
    case 3: return "/dev/" + std::string(static_cast<std::size_t>(4096 + i), 'x');
    default: return std::string(1, static_cast<char>(0x80 + i % 64)) + "\n\r\t" + std::to_string(i);
    }
}

TEST(BadInput, HundredsOfInterfacesAroundTheKeyboard) {
    TestPage page;
    for (int i = 0; i < 600; ++i) {
        // Every tenth shares the vendor id with another product.
        const HidIds ids = i % 10 == 0 ? HidIds{0x0C45, static_cast<std::uint16_t>(i)} : HidIds{0x1000, 0x0001};
        if (i < 400) {
            page.Keyboard.AddInterfaceBefore({OddPath(i), ids});
        } else {
            page.Keyboard.AddInterfaceAfter({OddPath(i), ids});
        }
    }
    EXPECT_EQ(WriteToKeyboard(page.Context, {FactoryStdTable}).Outcome, UploadOutcome::NewMapActivated);
    EXPECT_EQ(page.Link.DevicePath, SimulatedKeyboard::KeyboardPath);
    EXPECT_EQ(page.Keyboard.Tables(), std::vector<KeyCodeTable>{FactoryStdTable});
    EXPECT_EQ(page.Keyboard.OpenHandleCount(), 0);
    EXPECT_EQ(page.Keyboard.MisuseCount(), 0);
}

TEST(BadInput, HundredsOfInterfacesWithoutTheKeyboard) {
    TestPage page;
    page.Keyboard.Unplug();
    for (int i = 0; i < 1000; ++i) page.Keyboard.AddInterfaceAfter({OddPath(i), {0x0C45, 0x7907}});
    EXPECT_EQ(WriteToKeyboard(page.Context, {FactoryStdTable}).Outcome, UploadOutcome::KeyboardNotFound);
    // None of them carries the product id, so none was taken for the keyboard.
    EXPECT_EQ(page.Link.DevicePath, "");
    EXPECT_EQ(page.StatusLines().size(), 1u);
    EXPECT_TRUE(page.Keyboard.WriteOpens().empty());
    EXPECT_EQ(page.Keyboard.OpenHandleCount(), 0);
}

TEST(BadInput, TheKeyboardAtAnOddLongPath) {
    // The keyboard's interface at an odd path, with the simulated keyboard's
    // own gone.
    TestPage page;
    const std::string path = std::string("/dev/\xFF\x01") + std::string(70000, 'k');
    page.Keyboard.Unplug();
    page.Keyboard.AddInterfaceBefore({path, SimulatedKeyboard::KeyboardIds, 0xFF00, KeyMapReportDescriptor()});
    EXPECT_EQ(WriteToKeyboard(page.Context, {FactoryFnTable}).Outcome, UploadOutcome::NewMapActivated);
    ASSERT_EQ(page.Keyboard.WriteOpens().size(), 1u);
    EXPECT_EQ(page.Keyboard.WriteOpens()[0], path);
    EXPECT_EQ(page.Keyboard.Tables(), std::vector<KeyCodeTable>{FactoryFnTable});
}

TEST(BadInput, KeyboardVanishesMidWriteAndTheNextCommandFindsNothing) {
    TestPage page;
    page.Keyboard.Fail(SimStep::GoneAfterWrites, 1);
    EXPECT_EQ(WriteToKeyboard(page.Context, {FactoryStdTable}).Outcome, UploadOutcome::WriteFailed);
    EXPECT_EQ(page.Keyboard.Reports().size(), 1u);
    EXPECT_EQ(page.Keyboard.OpenHandleCount(), 0);
    // Pulled out: the next command searches afresh and does not find it.
    EXPECT_EQ(WriteToKeyboard(page.Context, {FactoryStdTable}).Outcome, UploadOutcome::KeyboardNotFound);
    EXPECT_EQ(page.Keyboard.OpenHandleCount(), 0);
}

}  // namespace
