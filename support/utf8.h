#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Appends code point c as UTF-8; a value above U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& out, std::uint32_t c);

// Decodes the well-formed UTF-8 sequence that starts at text[pos] (no overlong
// forms, no surrogates, nothing above U+10FFFF): answers its length in bytes
// and sets code_point, or answers 0 and leaves code_point alone. pos must be
// below text.size().
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, std::uint32_t& code_point);

// Appends the escape a JSON string literal requires for byte c (quote,
// backslash, control characters); false when c needs none.
bool AppendJsonEscape(std::string& out, unsigned char c);

// A text as a JSON string literal, quotes included, with every control
// character and every non-ASCII character escaped, so that any text read
// from a file is safe to show on a terminal. A byte that is not part of valid
// UTF-8 shows as \uFFFD. Longer texts are cut at max_chars and marked with "...".
std::string QuoteForMessage(std::string_view text, std::size_t max_chars = 40);

// A file name as messages show it: printable characters, non-ASCII ones
// included, stay as they are; control characters become the escapes of
// QuoteForMessage (\n, \u001B, \u0085) and a byte that is not part of
// valid UTF-8 becomes \xFF, so that a hostile name cannot move the
// terminal's cursor or pass for another name. A backslash shows doubled.
// A path longer than max_chars characters is cut in the middle, where
// "..." stands for what is left out, so that its start and its file name
// both show.
std::string PathForMessage(std::string_view path, std::size_t max_chars = 160);
