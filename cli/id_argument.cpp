#include "cli/id_argument.h"

#include "session/id_field.h"

namespace {

constexpr std::size_t MaxIdDigits = 4;  // ids are 16 bits

}  // namespace

std::optional<std::uint16_t> ParseIdArgument(std::string_view text) {
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    // Checked after the prefix is cut, so "0x" alone fails and "0x0C45" passes; four digits cannot
    // overflow value.
    if (text.empty() || text.size() > MaxIdDigits) return std::nullopt;
    std::uint16_t value = 0;
    for (char c : text) {
        const int digit = HexDigitValue(c);
        if (digit < 0) return std::nullopt;
        value = static_cast<std::uint16_t>(value * 16 + digit);
    }
    return value;
}
