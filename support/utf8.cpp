/*
 * Encodes and decodes UTF-8 and, on top of that, turns arbitrary bytes into text fit for a
 * message. QuoteForMessage and PathForMessage both walk their input one character at a time: ASCII
 * goes through AppendJsonEscape, everything else through DecodeUtf8. A decoded length of 0 means
 * malformed input, and the caller must then step over one byte itself. No state is kept between
 * calls.
 */
#include "support/utf8.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Callers pass one UTF-16 unit, at most 0xFFFF, so exactly four digits come out; larger code
// points must be split into surrogates first.
void AppendUnicodeEscape(std::string& out, std::uint32_t unit) {
    char code[16];
    std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(unit));
    out += code;
}

}  // namespace

// A value past the last code point is written as U+FFFD. Example: 0x20AC takes the three-byte
// branch and gives E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c > 0x10FFFFu) c = 0xFFFDu;
    if (c < 0x80u) {
        out += static_cast<char>(c);
    } else if (c < 0x800u) {
        out += static_cast<char>(0xC0u | (c >> 6));
        out += static_cast<char>(0x80u | (c & 0x3Fu));
    } else if (c < 0x10000u) {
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

// Answers the number of bytes used, or 0 for a malformed or truncated sequence, leaving code_point
// untouched. pos must lie inside text, since the first byte is read before any length check.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, std::uint32_t& code_point) {
    // The ranges of the well-formed byte sequences table of the Unicode
    // standard (3.9): only the second byte's range depends on the first.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[pos + k]); };
    const unsigned char b0 = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    std::uint32_t c = 0;
    if (b0 < 0x80u) {
        code_point = b0;
        return 1;
    } else if (b0 >= 0xC2u && b0 <= 0xDFu) {
        length = 2;
        c = b0 & 0x1Fu;
    } else if (b0 >= 0xE0u && b0 <= 0xEFu) {
        length = 3;
        c = b0 & 0x0Fu;
        // After E0 a second byte below A0 would be an overlong form; after ED one above 9F would
        // encode a surrogate.
        if (b0 == 0xE0u) low = 0xA0;
        if (b0 == 0xEDu) high = 0x9F;
    } else if (b0 >= 0xF0u && b0 <= 0xF4u) {
        length = 4;
        c = b0 & 0x07u;
        // F0 has the same overlong limit, and F4 stops at 8F so that nothing exceeds U+10FFFF.
        if (b0 == 0xF0u) low = 0x90;
        if (b0 == 0xF4u) high = 0x8F;
    } else {
        return 0;
    }
    if (pos + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char b = byte(k);
        const unsigned char lo = k == 1 ? low : 0x80;
        const unsigned char hi = k == 1 ? high : 0xBF;
        if (b < lo || b > hi) return 0;
        c = (c << 6) | (b & 0x3Fu);
    }
    code_point = c;
    return length;
}

// False means nothing was appended and the caller must add the byte itself. DEL is escaped along
// with the control characters.
bool AppendJsonEscape(std::string& out, unsigned char c) {
    switch (c) {
    case '"': out += "\\\""; return true;
    case '\\': out += "\\\\"; return true;
    case '\n': out += "\\n"; return true;
    case '\r': out += "\\r"; return true;
    case '\t': out += "\\t"; return true;
    default: break;
    }
    if (c < 0x20u || c == 0x7Fu) {
        AppendUnicodeEscape(out, c);
        return true;
    }
    return false;
}

// The result is pure ASCII. max_chars counts characters of the input, not of the longer escaped
// output, and a text of exactly max_chars gets no dots.
std::string QuoteForMessage(std::string_view text, std::size_t max_chars) {
    std::string out = "\"";
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (chars == max_chars) {
            out += "...";
            break;
        }
        ++chars;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80u) {
            if (!AppendJsonEscape(out, c)) out += static_cast<char>(c);
            ++i;
            continue;
        }
        std::uint32_t code_point = 0;
        const std::size_t length = DecodeUtf8(text, i, code_point);
        if (length == 0) {
            AppendUnicodeEscape(out, 0xFFFDu);  // a stray byte
            ++i;
            continue;
        }
        if (code_point >= 0x10000u) {
            const std::uint32_t v = code_point - 0x10000u;
            AppendUnicodeEscape(out, 0xD800u + (v >> 10));
            AppendUnicodeEscape(out, 0xDC00u + (v & 0x3FFu));
        } else {
            AppendUnicodeEscape(out, code_point);
        }
        i += length;
    }
    out += '"';
    return out;
}

// Unlike QuoteForMessage, this adds no quotes, keeps readable non-ASCII characters and shortens in
// the middle, so both ends of the path stay visible.
std::string PathForMessage(std::string_view path, std::size_t max_chars) {
    // Each character of path as it shows, so that a cut never splits an escape.
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < path.size();) {
        std::string piece;
        const auto c = static_cast<unsigned char>(path[i]);
        std::size_t length = 1;
        std::uint32_t code_point = 0;
        if (c < 0x80u) {
            if (c == '"' || !AppendJsonEscape(piece, c)) piece += static_cast<char>(c);
        } else if ((length = DecodeUtf8(path, i, code_point)) == 0) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(c));
            piece = code;
            // The failed decode set length to 0; without this the loop would never advance.
            length = 1;
        } else if (code_point < 0xA0u) {
            AppendUnicodeEscape(piece, code_point);  // C1 controls
        } else {
            piece.assign(path.substr(i, length));
        }
        shown.push_back(std::move(piece));
        i += length;
    }
    // With 50 pieces and max_chars 20, cut is 33 and head 9: nine pieces, the dots and the last
    // eight make 20.
    const std::size_t cut = shown.size() > max_chars ? shown.size() - max_chars + 3 : 0;  // 3: the "..."
    const std::size_t head = cut == 0 ? shown.size() : (shown.size() - cut + 1) / 2;
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (i == head && cut != 0) {
            out += "...";
            // The loop's own increment skips the last of the cut pieces.
            i += cut - 1;
            continue;
        }
        out += shown[i];
    }
    return out;
}
