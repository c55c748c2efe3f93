#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A strict reader of JSON text (RFC 8259) for small files a person may have
// edited. It refuses what lenient readers let through and what would make a
// key-map ambiguous: invalid UTF-8, lone surrogates, duplicate object keys,
// trailing commas, comments, and nesting deeper than MaxJsonDepth.
inline constexpr int MaxJsonDepth = 32;

struct JsonMember;

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Kind Type = Kind::Null;
    bool Bool = false;
    double Number = 0.0;
    std::string Text;  // a string's UTF-8 content, or a number as written
    std::vector<JsonValue> Items;
    std::vector<JsonMember> Members;  // in file order, keys unique
    int Line = 1;                     // where the value starts, 1-based
    int Column = 1;                   // in characters (code points), 1-based
};

struct JsonMember {
    std::string Key;
    JsonValue Value;
};

struct JsonError {
    int Line = 1;
    int Column = 1;
    std::string Reason;
};

struct JsonParseResult {
    std::optional<JsonValue> Value;
    JsonError Error;  // meaningful when Value is empty
};

// Parses a whole document; a UTF-8 byte order mark at the start is skipped.
JsonParseResult ParseJson(std::string_view text);

// How a file that failed to parse is described to its reader:
// "not a valid JSON file (line L, column C: reason)".
std::string JsonFileErrorText(const JsonError& error);

// Name of a value's kind for messages: "a string", "an object", ...
std::string_view JsonKindName(JsonValue::Kind kind);

// A text as a JSON string literal for writing: only what JSON requires is
// escaped; UTF-8 stays as it is.
std::string JsonStringLiteral(std::string_view text);
