#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/hid_platform.h"
#include "device/page_controls.h"
#include "device/status_log.h"

// The ids the page writes into its hidden edits whenever it is shown or hidden.
inline constexpr std::string_view DefaultVendorIdText = "C45";
inline constexpr std::string_view DefaultProductIdText = "7908";

inline constexpr std::string_view VendorIdFormatMessage = "厂商ID(VID)输入格式错误。请重新输入。";
inline constexpr std::string_view ProductIdFormatMessage = "产品ID(PID)输入格式错误。请重新输入。";
inline constexpr std::string_view OutOfMemoryMessage = "内存不足!";

inline constexpr std::string_view SearchStartedStatus = "开始查找设备";
inline constexpr std::string_view KeyboardFoundStatus = "设备已经找到";
inline constexpr std::string_view WriteOpenedStatus = "写访问打开设备成功";
inline constexpr std::string_view WriteOpenFailedStatus = "写访问打开设备失败";

// An id text may take at most this many bytes in the multibyte code page.
inline constexpr std::size_t MaxIdTextBytes = 4;

// A page's connection to the keyboard.
struct DeviceLink {
    std::string DevicePath;  // of the last interface whose path was read
    std::uint32_t VendorId = 0;
    std::uint32_t ProductId = 0;
    HidHandle QueryHandle = HidHandle::None;  // only during a search
    HidHandle WriteHandle = HidHandle::None;  // from a successful search until CloseDeviceHandles
    // Why the last open for writing failed; Code 0 when it did not.
    HidError WriteOpenError;
};

// Everything of a page that the device link works on, borrowed for the
// duration of one command.
struct DeviceContext {
    HidPlatform& Platform;
    DeviceLink& Link;
    IdField& VendorIdEdit;
    IdField& ProductIdEdit;
    StatusLog& Log;
    Prompter& Prompt;
};

enum class IdEdit { Vendor, Product };

// Length of a UTF-8 text counted as the Chinese (GBK) multibyte code page
// counts it: ASCII takes one byte, every other character two.
std::size_t CodePageByteCount(std::string_view utf8_text);

// The value of an id text, or nothing when the text is not accepted.
std::optional<std::uint32_t> ParseHexText(std::string_view text);

// Canonical text of an id: upper-case hexadecimal, at least 4 digits.
std::string FormatHex4(std::uint32_t value);

// Reads one id edit into the link; on success the edit shows the canonical
// text, otherwise the user sees the message and the edit gets the focus.
bool ParseHexField(DeviceContext& context, IdEdit edit, std::string_view message);

// Searches the present HID interfaces for the stored ids and opens the first
// match for writing. True when a match was found, whether or not the open for
// writing succeeded (the write handle tells).
bool FindKeyboard(DeviceContext& context);

// Closes every open handle of the link and sets it to None.
void CloseDeviceHandles(HidPlatform& platform, DeviceLink& link);
