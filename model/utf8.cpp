/*
 * Encodes a code point by its size in one to four bytes: the lead byte carries the top bits, each
 * later byte six more.
 */
#include "model/utf8.h"

void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c > 0x10FFFFu) c = 0xFFFDu;
    if (c < 0x80u) {
        out += static_cast<char>(c);
    } else if (c < 0x800u) {
        out += static_cast<char>(0xC0u | (c >> 6));
        out += static_cast<char>(0x80u | (c & 0x3Fu));
    } else if (c < 0x10000u) {
        // U+20AC gives 0xE0 | 2, 0x80 | 2, 0x80 | 0x2C: E2 82 AC.
        out += static_cast<char>(0xE0u | (c >> 12));
        out += static_cast<char>(0x80u | ((c >> 6) & 0x3Fu));
        out += static_cast<char>(0x80u | (c & 0x3Fu));
    } else {
        out += static_cast<char>(0xF0u | (c >> 18));
        out += static_cast<char>(0x80u | ((c >> 12) & 0x3Fu));
        out += static_cast<char>(0x80u | ((c >> 6) & 0x3Fu));
        out += static_cast<char>(0x80u | (c & 0x3Fu));
    }
}
