#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device/keyboard_status.h"

// The status line's texts.
inline constexpr std::string_view WritableStatusText = "键盘已连接，可以写入";
inline constexpr std::string_view NoPermissionStatusText =
    "键盘已连接，但当前用户没有写入权限：需要安装 udev 规则 70-quillo.rules。";
inline constexpr std::string_view OpenFailedStatusText = "键盘已连接，但无法打开";
inline constexpr std::string_view NotConnectedStatusText = "键盘未连接";
inline constexpr std::string_view HowToFixLinkText = "如何修复...";

// The line for a status: the state's text, the node and, where opening
// failed, the reason.
std::string KeyboardStatusText(const KeyboardStatus& status);

// What the user runs to give the seat access to the keyboard; the same lines
// the README's "Keyboard access" section shows.
inline constexpr std::string_view AccessRuleLine =
    R"(KERNEL=="hidraw*", ATTRS{idVendor}=="0c45", ATTRS{idProduct}=="7908", TAG+="uaccess")";
inline constexpr std::string_view AccessFixCommands =
    "sudo install -m 644 packaging/70-quillo.rules /etc/udev/rules.d/\n"
    "sudo udevadm control --reload-rules && sudo udevadm trigger\n";

// Follows the keyboard's status through the platform's change events. Only
// what changed is looked at again: the node the status is about, or, while
// no keyboard is connected (or the one there cannot be written), the list.
// Nothing here opens the keyboard for writing.
class KeyboardStatusTracker {
public:
    KeyboardStatusTracker(HidPlatform& platform, std::uint32_t vendor_id, std::uint32_t product_id);

    const KeyboardStatus& Status() const { return m_Status; }
    // A full look at the interfaces; true when the status changed.
    bool Refresh();
    // The changes the platform announced; true when the status changed.
    bool Apply(const std::vector<HidChange>& changes);

private:
    HidPlatform& m_Platform;
    std::uint32_t m_VendorId;
    std::uint32_t m_ProductId;
    KeyboardStatus m_Status;
};
