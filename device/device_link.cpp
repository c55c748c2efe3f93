#include "device/device_link.h"

#include <cerrno>
#include <new>

namespace {

// The C locale's white space, which may precede an id.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }

}  // namespace

std::size_t CodePageByteCount(std::string_view utf8_text) {
    // The ids were typed in a double-byte code page where every non-ASCII
    // character is two bytes; a UTF-8 sequence (or a stray byte that is not
    // valid UTF-8) counts as one such character.
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8_text.size();) {
        const auto c = static_cast<unsigned char>(utf8_text[i]);
        ++i;
        if (c < 0x80u) {
            count += 1;
            continue;
        }
        count += 2;
        if (c >= 0xC0u) {
            for (int extra = 0; extra < 3 && i < utf8_text.size() &&
                                IsUtf8Continuation(static_cast<unsigned char>(utf8_text[i]));
                 ++extra) {
                ++i;
            }
        }
    }
    return count;
}

std::optional<std::uint32_t> ParseHexText(std::string_view text) {
    if (CodePageByteCount(text) > MaxIdTextBytes) return std::nullopt;

    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // "0x" is a prefix only when a digit follows; otherwise the 0 is the number.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        HexDigitValue(text[i + 2]) >= 0) {
        i += 2;
    }
    if (i >= text.size() || HexDigitValue(text[i]) < 0) return std::nullopt;

    std::uint32_t value = 0;
    for (; i < text.size() && HexDigitValue(text[i]) >= 0; ++i) {
        value = value * 16u + static_cast<std::uint32_t>(HexDigitValue(text[i]));
    }
    // A minus sign negates modulo 2^32, as the C library's conversion does.
    if (negative) value = 0u - value;
    return value;
}

std::string FormatHex4(std::uint32_t value) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), Digits[value % 16u]);
        value /= 16u;
    } while (value != 0u);
    if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
    return text;
}

bool ParseHexField(DeviceContext& context, IdEdit edit, std::string_view message) {
    IdField& field = edit == IdEdit::Vendor ? context.VendorIdEdit : context.ProductIdEdit;
    std::uint32_t& stored = edit == IdEdit::Vendor ? context.Link.VendorId : context.Link.ProductId;

    const std::optional<std::uint32_t> value = ParseHexText(field.Text());
    if (!value) {
        // The stored id stays as it was; the search goes on with it.
        context.Prompt.ShowMessage(message, PromptIcon::Warning);
        field.FocusAndSelectAll();
        return false;
    }
    stored = *value;
    field.SetText(FormatHex4(*value));
    return true;
}

void CloseDeviceHandles(HidPlatform& platform, DeviceLink& link) {
    if (link.QueryHandle != HidHandle::None) {
        platform.Close(link.QueryHandle);
        link.QueryHandle = HidHandle::None;
    }
    if (link.WriteHandle != HidHandle::None) {
        platform.Close(link.WriteHandle);
        link.WriteHandle = HidHandle::None;
    }
}

bool FindKeyboard(DeviceContext& context) {
    HidPlatform& platform = context.Platform;
    DeviceLink& link = context.Link;
    bool found = false;

    // A malformed id has been told to the user already; the search goes on
    // with the id read last.
    ParseHexField(context, IdEdit::Vendor, VendorIdFormatMessage);
    ParseHexField(context, IdEdit::Product, ProductIdFormatMessage);

    CloseDeviceHandles(platform, link);
    link.WriteOpenError = {};

    // A list that cannot be had is searched as an empty one.
    const HidResult<HidInterfaceList> listed = platform.ListInterfaces();
    const HidInterfaceList list = listed.Ok() ? listed.Value : HidInterfaceList{};
    context.Log.AppendStatus(SearchStartedStatus);

    for (std::size_t index = 0; index < list.Count; ++index) {
        bool out_of_memory = false;
        bool have_path = false;
        try {
            HidResult<std::string> path = platform.InterfacePath(list, index);
            out_of_memory = path.Error.Code == ENOMEM;
            if (path.Ok()) {
                link.DevicePath = std::move(path.Value);
                have_path = true;
            }
        } catch (const std::bad_alloc&) {
            out_of_memory = true;
        }
        if (out_of_memory) {
            context.Prompt.ShowMessage(OutOfMemoryMessage, PromptIcon::None);
            platform.FreeList(list);
            return false;
        }
        if (!have_path) continue;

        const HidResult<HidHandle> query = platform.OpenForQuery(link.DevicePath);
        if (!query.Ok() || query.Value == HidHandle::None) continue;
        link.QueryHandle = query.Value;

        // 16-bit ids against the stored 32-bit values: above 0xFFFF never matches.
        const HidResult<HidIds> ids = platform.ReadIds(link.QueryHandle);
        if (!ids.Ok() || ids.Value.VendorId != link.VendorId || ids.Value.ProductId != link.ProductId) {
            platform.Close(link.QueryHandle);
            link.QueryHandle = HidHandle::None;
            continue;
        }

        found = true;
        context.Log.AppendStatus(KeyboardFoundStatus);
        const HidResult<HidHandle> write = platform.OpenForWrite(link.DevicePath);
        if (write.Ok() && write.Value != HidHandle::None) {
            link.WriteHandle = write.Value;
            context.Log.AppendStatus(WriteOpenedStatus);
        } else {
            link.WriteHandle = HidHandle::None;
            link.WriteOpenError = write.Ok() ? HidError{EBADF, "no handle"} : write.Error;
            context.Log.AppendStatus(WriteOpenFailedStatus);
        }
        platform.Close(link.QueryHandle);
        link.QueryHandle = HidHandle::None;
        break;
    }

    platform.FreeList(list);
    return found;
}
