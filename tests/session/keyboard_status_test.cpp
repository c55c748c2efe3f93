/*
 * Checks what the user is told about the keyboard without a search: its state, its node and the
 * line of text for both. A tracker takes its first status with Refresh, and from then on Apply is
 * handed the announced node changes and answers whether the status became different. The status
 * comes from the device list and a probe of write access, so the tests also check that nothing was
 * opened for writing. With several keyboards, Choose decides which one the status is about.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "device/simulated_keyboard.h"
#include "session/keyboard_status_tracker.h"

namespace {

const std::string Node = SimulatedKeyboard::KeyboardPath;

struct SituationCase {
    const char* Name;
    std::function<void(SimulatedKeyboard&)> Setup;
    KeyboardState State;
    // Empty when no keyboard is connected, and the text then names no node either.
    std::string Path;
    std::string Text;
};

// A list that cannot be read gives the same state and text as an unplugged keyboard. Only
// OpenFailed adds the cause of the error to its text, behind the path.
const SituationCase Situations[] = {
    {"writable", [](SimulatedKeyboard&) {}, KeyboardState::Writable, Node,
     std::string("键盘已连接，可以写入（") + Node + "）"},
    {"permission missing", [](SimulatedKeyboard& k) { k.Fail(SimStep::WriteOpenAccess); }, KeyboardState::NoPermission,
     Node, std::string("键盘已连接，但当前用户没有写入权限：需要安装 udev 规则 70-quillo.rules。（") + Node + "）"},
    {"probe fails otherwise", [](SimulatedKeyboard& k) { k.Fail(SimStep::AccessProbe); }, KeyboardState::OpenFailed,
     Node, std::string("键盘已连接，但无法打开（") + Node + "）：simulated: Input/output error"},
    {"unplugged", [](SimulatedKeyboard& k) { k.Unplug(); }, KeyboardState::NotConnected, "", "键盘未连接"},
    {"list unavailable", [](SimulatedKeyboard& k) { k.Fail(SimStep::List); }, KeyboardState::NotConnected, "",
     "键盘未连接"},
    {"other devices only",
     [](SimulatedKeyboard& k) {
         k.AddInterfaceBefore({"/dev/hidraw-sim-mouse", {0x046D, 0xC52B}});
         // Takes away only the keyboard's own interface; the node added above stays in the list
         // and must not count as a keyboard.
         k.Unplug();
     },
     KeyboardState::NotConnected, "", "键盘未连接"},
};

TEST(KeyboardStatus, EachPlatformSituationGivesItsStateAndLine) {
    for (const SituationCase& c : Situations) {
        SCOPED_TRACE(c.Name);
        SimulatedKeyboard keyboard(false);
        // The situation has to be in place before Refresh, which is when the status is taken.
        c.Setup(keyboard);
        KeyboardStatusTracker tracker(keyboard, SimulatedKeyboard::KeyboardIds.VendorId,
                                      SimulatedKeyboard::KeyboardIds.ProductId);
        tracker.Refresh();
        EXPECT_EQ(tracker.Status().State, c.State);
        EXPECT_EQ(tracker.Status().Path, c.Path);
        EXPECT_EQ(KeyboardStatusText(tracker.Status()), c.Text);
        // A status never opens anything for writing, and leaves nothing open.
        EXPECT_TRUE(keyboard.WriteOpens().empty());
        EXPECT_EQ(keyboard.OpenHandleCount(), 0);
        EXPECT_TRUE(keyboard.Reports().empty());
    }
}

TEST(KeyboardStatus, AccessStateReadsTheProbe) {
    // An error without a code means that the probe succeeded.
    EXPECT_EQ(AccessState({}), KeyboardState::Writable);
    EXPECT_EQ(AccessState({EACCES, "Permission denied"}), KeyboardState::NoPermission);
    EXPECT_EQ(AccessState({EPERM, "Operation not permitted"}), KeyboardState::NoPermission);
    // A write is refused here too, but not for want of permission. NoPermission would show the
    // line about installing the udev rule, so other codes go to OpenFailed.
    EXPECT_EQ(AccessState({EROFS, "Read-only file system"}), KeyboardState::OpenFailed);
    EXPECT_EQ(AccessState({ENOENT, "No such file or directory"}), KeyboardState::OpenFailed);
}

TEST(KeyboardStatusTracker, FollowsPlugAndUnplugThroughTheAnnouncedChanges) {
    SimulatedKeyboard keyboard(false);
    KeyboardStatusTracker tracker(keyboard, SimulatedKeyboard::KeyboardIds.VendorId,
                                  SimulatedKeyboard::KeyboardIds.ProductId);
    tracker.Refresh();
    ASSERT_EQ(tracker.Status().State, KeyboardState::Writable);

    // The keyboard starts plugged in, so the first toggle removes it. Two full rounds show that it
    // is found again each time it comes back.
    const KeyboardState expected[] = {KeyboardState::NotConnected, KeyboardState::Writable, KeyboardState::NotConnected,
                                      KeyboardState::Writable};
    for (const KeyboardState state : expected) {
        keyboard.TogglePlugged();
        // Takes the announcements since the last call; exactly one per toggle shows that earlier
        // ones are not handed out again.
        const std::vector<HidChange> changes = keyboard.TakeChanges();
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes.front().Path, Node);
        EXPECT_EQ(changes.front().Action,
                  state == KeyboardState::Writable ? HidChange::Kind::Added : HidChange::Kind::Removed);
        EXPECT_TRUE(tracker.Apply(changes));
        EXPECT_EQ(tracker.Status().State, state);
    }
    EXPECT_TRUE(keyboard.WriteOpens().empty());
}

TEST(KeyboardStatusTracker, OtherNodesChangingLeaveAWritableKeyboardAloneOtherNodesComingAreLookedAt) {
    SimulatedKeyboard keyboard(false);
    KeyboardStatusTracker tracker(keyboard, SimulatedKeyboard::KeyboardIds.VendorId,
                                  SimulatedKeyboard::KeyboardIds.ProductId);
    tracker.Refresh();
    // A second keyboard of the model comes; the list would show it now.
    keyboard.AddInterfaceAfter({"/dev/hidraw-twin", SimulatedKeyboard::KeyboardIds, 0xFF00, KeyMapReportDescriptor(),
                                "usb-0:2"});
    // The twin is already in the simulated list, yet the count below stays at one: a change of
    // some other node does not make the tracker read the list again while the keyboard is
    // writable.
    EXPECT_FALSE(tracker.Apply({{HidChange::Kind::Changed, "/dev/hidraw-sim-mouse"}}));
    EXPECT_EQ(tracker.Status().Keyboards.size(), 1u);
    // A node that was added may be another keyboard, so now the list is read and the twin appears.
    EXPECT_TRUE(tracker.Apply({{HidChange::Kind::Added, "/dev/hidraw-twin"}}));
    EXPECT_EQ(tracker.Status().Keyboards,
              (std::vector<std::string>{SimulatedKeyboard::KeyboardPlace, "usb-0:2"}));
    // The newcomer is listed but does not displace the keyboard the status was about.
    EXPECT_EQ(tracker.Status().Keyboard, SimulatedKeyboard::KeyboardPlace);
    // The one chosen is the one the status is about, until it goes.
    EXPECT_TRUE(tracker.Choose("usb-0:2"));
    EXPECT_EQ(tracker.Status().Path, "/dev/hidraw-twin");
    keyboard.Unplug();
    // Drops the announcement queued by Unplug, as the removal is passed to Apply by hand in the
    // next line.
    keyboard.TakeChanges();
    // True although the state stays Writable and the chosen twin is still there: the shorter list
    // of keyboards is a change of status too.
    EXPECT_TRUE(tracker.Apply({{HidChange::Kind::Removed, Node}}));
    EXPECT_EQ(tracker.Status().Keyboards, (std::vector<std::string>{"usb-0:2"}));
    EXPECT_EQ(tracker.Status().State, KeyboardState::Writable);
    EXPECT_TRUE(keyboard.WriteOpens().empty());
}

TEST(KeyboardStatusTracker, APermissionChangeOfTheNodeIsSeen) {
    SimulatedKeyboard keyboard(false);
    keyboard.Fail(SimStep::WriteOpenAccess);
    KeyboardStatusTracker tracker(keyboard, SimulatedKeyboard::KeyboardIds.VendorId,
                                  SimulatedKeyboard::KeyboardIds.ProductId);
    tracker.Refresh();
    ASSERT_EQ(tracker.Status().State, KeyboardState::NoPermission);
    // udev applied a rule: the same node, now with another fault (or none).
    keyboard.Fail(SimStep::AccessProbe);
    EXPECT_TRUE(tracker.Apply({{HidChange::Kind::Changed, Node}}));
    EXPECT_EQ(tracker.Status().State, KeyboardState::OpenFailed);
    // The same announcement again gives false, because the status it leads to is the one already
    // held.
    EXPECT_FALSE(tracker.Apply({{HidChange::Kind::Changed, Node}}));
}

}  // namespace
