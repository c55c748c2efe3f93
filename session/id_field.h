#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/hid_platform.h"
#include "support/text_template.h"

class Prompter;

// The keyboard's ids, which every search looks for unless told otherwise.
inline constexpr HidIds DefaultKeyboardIds{0x0C45, 0x7908};

// The same ids as the page writes them into its hidden edits whenever it is
// shown or hidden.
inline constexpr std::string_view DefaultVendorIdText = "C45";
inline constexpr std::string_view DefaultProductIdText = "7908";

inline constexpr std::string_view VendorIdFormatMessage =
    QT_TRANSLATE_NOOP("DeviceMessages", "厂商ID(VID)输入格式错误。请重新输入。");
inline constexpr std::string_view ProductIdFormatMessage =
    QT_TRANSLATE_NOOP("DeviceMessages", "产品ID(PID)输入格式错误。请重新输入。");

// An id text may take at most this many bytes in the multibyte code page.
inline constexpr std::size_t MaxIdTextBytes = 4;

// One of the two hidden hexadecimal id edits of a page. Texts are UTF-8.
class IdField {
public:
    virtual ~IdField() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(std::string_view text) = 0;
    // Keyboard focus, whole text selected, caret scrolled into view.
    virtual void FocusAndSelectAll() = 0;
};

// Where a command takes the ids it searches for, each time it searches.
class IdSource {
public:
    virtual ~IdSource() = default;
    // Brings the ids up to date. An id that cannot be had is told through
    // prompt and keeps its value.
    virtual void UpdateIds(UsbId& vendor_id, UsbId& product_id, Prompter& prompt) = 0;
};

// Ids known as numbers, for callers that have no page: the command line,
// benchmarks, test clients.
class FixedIdSource : public IdSource {
public:
    explicit FixedIdSource(HidIds ids = DefaultKeyboardIds) : m_Ids(ids) {}
    void UpdateIds(UsbId& vendor_id, UsbId& product_id, Prompter&) override {
        vendor_id = m_Ids.VendorId;
        product_id = m_Ids.ProductId;
    }

private:
    HidIds m_Ids;
};

// The page's two hidden id edits, each read with ParseHexField: the vendor
// id first, then the product id.
class IdFieldSource : public IdSource {
public:
    IdFieldSource(IdField& vendor, IdField& product) : m_Vendor(vendor), m_Product(product) {}
    void UpdateIds(UsbId& vendor_id, UsbId& product_id, Prompter& prompt) override;

private:
    IdField& m_Vendor;
    IdField& m_Product;
};

// The value of a hexadecimal digit, or -1 for any other character.
int HexDigitValue(char c);

// Length of a UTF-8 text counted as the Chinese (GBK) multibyte code page
// counts it: ASCII takes one byte, every other character two.
std::size_t CodePageByteCount(std::string_view utf8_text);

// The value of an id text as the hidden edits take it, or nothing when the
// text is not accepted.
std::optional<UsbId> ParseHexText(std::string_view text);

// Canonical text of an id: upper-case hexadecimal, at least 4 digits.
std::string FormatHex4(UsbId value);

// Reads one id edit into stored; on success the edit shows the canonical
// text, otherwise the user sees the message, the edit gets the focus and
// stored keeps its value.
bool ParseHexField(IdField& field, UsbId& stored, Prompter& prompt, std::string_view message);
