#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A vendor or product id on the command line: one to four hexadecimal
// digits, optionally after "0x" or "0X"; nothing else (no sign, no spaces).
// The window's hidden id fields keep their own, looser rules.
std::optional<std::uint16_t> ParseIdArgument(std::string_view text);
