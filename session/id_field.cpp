#include "session/id_field.h"

#include "session/prompter.h"

namespace {

// The C locale's white space, which may precede an id.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }

}  // namespace

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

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
            for (int extra = 0;
                 extra < 3 && i < utf8_text.size() && IsUtf8Continuation(static_cast<unsigned char>(utf8_text[i]));
                 ++extra) {
                ++i;
            }
        }
    }
    return count;
}

std::optional<UsbId> ParseHexText(std::string_view text) {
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

std::string FormatHex4(UsbId value) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), Digits[value % 16u]);
        value /= 16u;
    } while (value != 0u);
    if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
    return text;
}

bool ParseHexField(IdField& field, UsbId& stored, Prompter& prompt, std::string_view message) {
    const std::optional<UsbId> value = ParseHexText(field.Text());
    if (!value) {
        // The stored id stays as it was; the search goes on with it.
        prompt.ShowMessage(message, PromptIcon::Warning);
        field.FocusAndSelectAll();
        return false;
    }
    stored = *value;
    field.SetText(FormatHex4(*value));
    return true;
}

void IdFieldSource::UpdateIds(UsbId& vendor_id, UsbId& product_id, Prompter& prompt) {
    ParseHexField(m_Vendor, vendor_id, prompt, VendorIdFormatMessage);
    ParseHexField(m_Product, product_id, prompt, ProductIdFormatMessage);
}
