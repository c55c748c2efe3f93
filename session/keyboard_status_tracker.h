#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device/keyboard_status.h"
#include "support/text_template.h"

// The status line's texts (context "KeyboardStatus"); %1 is the node
// (/dev/hidrawN), %2 the reason opening failed.
inline constexpr std::string_view WritableStatusText =
    QT_TRANSLATE_NOOP("KeyboardStatus", "键盘已连接，可以写入（%1）");
inline constexpr std::string_view NoPermissionStatusText =
    QT_TRANSLATE_NOOP("KeyboardStatus",
                      "键盘已连接，但当前用户没有写入权限：需要安装 udev 规则 70-quillo.rules。（%1）");
inline constexpr std::string_view OpenFailedStatusText =
    QT_TRANSLATE_NOOP("KeyboardStatus", "键盘已连接，但无法打开（%1）：%2");
inline constexpr std::string_view NotConnectedStatusText = QT_TRANSLATE_NOOP("KeyboardStatus", "键盘未连接");
inline constexpr std::string_view HowToFixLinkText = QT_TRANSLATE_NOOP("KeyboardStatus", "如何修复...");

// The line for a status: the state's text, the node and, where opening
// failed, the reason; in translate's language where one is given.
std::string KeyboardStatusText(const KeyboardStatus& status, const TextTranslator& translate = {});

// What the user runs to give the seat access to the keyboard; the same lines
// the README's "Keyboard access" section shows.
inline constexpr std::string_view AccessRuleLine =
    R"(KERNEL=="hidraw*", ATTRS{idVendor}=="0c45", ATTRS{idProduct}=="7908", TAG+="uaccess")";
inline constexpr std::string_view AccessFixCommands =
    "sudo install -m 644 packaging/70-quillo.rules /etc/udev/rules.d/\n"
    "sudo udevadm control --reload-rules && sudo udevadm trigger\n";

// Follows the keyboard's status through the platform's change events. Only
// what changed is looked at again: the node the status is about, or the list
// when a node came or went (it may be another keyboard) or while the one
// there cannot be written.
// Nothing here opens the keyboard for writing.
class KeyboardStatusTracker {
public:
    KeyboardStatusTracker(HidPlatform& platform, UsbId vendor_id, UsbId product_id);

    const KeyboardStatus& Status() const { return m_Status; }
    // Which keyboard the status is about where several are connected (a
    // KeyboardName); empty for the first. The choice is dropped once that
    // keyboard is not there (the first then again). True when the status
    // changed.
    bool Choose(std::string name);
    // A full look at the interfaces; true when the status changed.
    bool Refresh();
    // The changes the platform announced; true when the status changed.
    bool Apply(const std::vector<HidChange>& changes);

private:
    HidPlatform& m_Platform;
    UsbId m_VendorId;
    UsbId m_ProductId;
    std::string m_Wanted;
    KeyboardStatus m_Status;
};
