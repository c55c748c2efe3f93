#pragma once

#include <cstdint>
#include <string>

// Appends code point c as UTF-8; a value above U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& out, std::uint32_t c);
