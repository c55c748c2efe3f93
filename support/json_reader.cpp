/*
 * Turns JSON text into a tree of values by recursive descent over a single cursor that also counts
 * lines and columns. Run drives the parser; a parse function that fails returns false, and its
 * callers pass that straight up. The first failure is recorded with the cursor's place, so code
 * that wants to blame an earlier place must move the line and column back before failing. The
 * helpers at the end put kinds, texts and errors into words for messages and output.
 */
#include "support/json_reader.h"

#include "support/utf8.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <tuple>

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

class Parser {
public:
    explicit Parser(std::string_view text) : m_Text(text) {}

    JsonParseResult Run() {
        JsonParseResult result;
        // The mark is jumped over without Advance, so the first visible character is still column
        // 1.
        if (m_Text.substr(0, ByteOrderMark.size()) == ByteOrderMark) m_Pos = ByteOrderMark.size();
        SkipSpace();
        // Built in a local and moved into the result only once the whole text is accepted: a
        // failure anywhere leaves Value empty.
        JsonValue value;
        if (!ParseValue(value, 0)) {
            result.Error = m_Error;
            return result;
        }
        SkipSpace();
        if (m_Pos < m_Text.size()) {
            Fail("unexpected text after the end of the document");
            result.Error = m_Error;
            return result;
        }
        result.Value = std::move(value);
        return result;
    }

private:
    // Returns false whatever happens, so that a parse function can fail in one statement. Only the
    // first reason is kept, with the line and column the cursor has at that moment.
    bool Fail(std::string reason) {
        if (!m_Failed) {
            m_Failed = true;
            m_Error = {m_Line, m_Column, std::move(reason)};
        }
        return false;
    }

    bool AtEnd() const { return m_Pos >= m_Text.size(); }
    // Has no bounds check of its own: call it only where AtEnd is known to be false.
    char Peek() const { return m_Text[m_Pos]; }

    // Moves past one ASCII byte (never a line end inside a string).
    void Advance() {
        // Only \n starts a line. In a \r\n pair the \r counts as one more column, so the line
        // still goes up once.
        if (m_Text[m_Pos] == '\n') {
            ++m_Line;
            m_Column = 1;
        } else {
            ++m_Column;
        }
        ++m_Pos;
    }

    // Takes only the four whitespace bytes JSON knows. A comment or a non-breaking space stops it
    // and is left for the caller to refuse.
    void SkipSpace() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) Advance();
    }

    bool Expect(char c, const char* what) {
        if (AtEnd() || Peek() != c) return Fail(std::string("expected ") + what);
        Advance();
        return true;
    }

    // Describes the next byte for a message. Outside 0x21 to 0x7E it is shown by its code: the
    // first byte of a UTF-8 "é" reads "byte 0xC3". The cast keeps such a byte from being printed
    // as a negative, sign-extended number.
    std::string Found() const {
        if (AtEnd()) return "the end of the file";
        const char c = Peek();
        if (c >= 0x21 && c <= 0x7E) return std::string("'") + c + "'";
        char code[16];
        std::snprintf(code, sizeof code, "byte 0x%02X", static_cast<unsigned char>(c));
        return code;
    }

    bool ParseValue(JsonValue& value, int depth) {
        // Callers skip whitespace first, so this is the place of the value itself and not of the
        // gap before it.
        value.Line = m_Line;
        value.Column = m_Column;
        if (AtEnd()) return Fail("expected a value, found the end of the file");
        const char c = Peek();
        if (c == '{' || c == '[') {
            // depth is the number of containers already open, which bounds the recursion: with a
            // limit of 32, the 32nd nested bracket arrives with depth 31 and passes, the 33rd
            // arrives with 32 and is refused.
            if (depth >= MaxJsonDepth) return Fail("nested too deeply");
            return c == '{' ? ParseObject(value, depth + 1) : ParseArray(value, depth + 1);
        }
        if (c == '"') {
            value.Type = JsonValue::Kind::String;
            return ParseString(value.Text);
        }
        if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber(value);
        // A word is matched as a prefix and what follows is left to the caller: a document "truex"
        // gives true here, then fails in Run on the x.
        for (const auto& [word, kind, truth] : {std::tuple{std::string_view("true"), JsonValue::Kind::Bool, true},
                                                std::tuple{std::string_view("false"), JsonValue::Kind::Bool, false},
                                                std::tuple{std::string_view("null"), JsonValue::Kind::Null, false}}) {
            if (m_Text.substr(m_Pos, word.size()) == word) {
                for (std::size_t k = 0; k < word.size(); ++k) Advance();
                value.Type = kind;
                value.Bool = truth;
                return true;
            }
        }
        return Fail("expected a value, found " + Found());
    }

    bool ParseObject(JsonValue& value, int depth) {
        value.Type = JsonValue::Kind::Object;
        Advance();  // {
        SkipSpace();
        if (!AtEnd() && Peek() == '}') {
            Advance();
            return true;
        }
        // Each round needs a key, so a comma must be followed by another member: {"a":1,} fails at
        // the closing brace.
        while (true) {
            SkipSpace();
            if (AtEnd() || Peek() != '"') return Fail("expected a key in double quotes, found " + Found());
            const int key_line = m_Line;
            const int key_column = m_Column;
            std::string key;
            if (!ParseString(key)) return false;
            for (const auto& member : value.Members) {
                if (member.Key == key) {
                    // Points the error at the repeated key instead of the place after it. m_Pos
                    // may stay where it is, as nothing more is parsed after a failure.
                    m_Line = key_line;
                    m_Column = key_column;
                    return Fail("duplicate key " + QuoteForMessage(key));
                }
            }
            SkipSpace();
            if (!Expect(':', "':' after a key")) return false;
            SkipSpace();
            JsonValue member;
            if (!ParseValue(member, depth)) return false;
            value.Members.push_back(JsonMember{std::move(key), std::move(member)});
            SkipSpace();
            if (AtEnd()) return Fail("expected ',' or '}', found the end of the file");
            if (Peek() == '}') {
                Advance();
                return true;
            }
            if (Peek() != ',') return Fail("expected ',' or '}', found " + Found());
            Advance();
        }
    }

    bool ParseArray(JsonValue& value, int depth) {
        value.Type = JsonValue::Kind::Array;
        Advance();  // [
        SkipSpace();
        if (!AtEnd() && Peek() == ']') {
            Advance();
            return true;
        }
        // As in an object, a comma commits to one more item: for [1,] ParseValue meets the bracket
        // and refuses it.
        while (true) {
            SkipSpace();
            JsonValue item;
            if (!ParseValue(item, depth)) return false;
            value.Items.push_back(std::move(item));
            SkipSpace();
            if (AtEnd()) return Fail("expected ',' or ']', found the end of the file");
            if (Peek() == ']') {
                Advance();
                return true;
            }
            if (Peek() != ',') return Fail("expected ',' or ']', found " + Found());
            Advance();
        }
    }

    bool ParseHex4(std::uint32_t& out) {
        out = 0;
        for (int k = 0; k < 4; ++k) {
            if (AtEnd()) return Fail("incomplete \\u escape");
            const char c = Peek();
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            if (digit < 0) return Fail("\\u must be followed by four hexadecimal digits");
            out = out * 16u + static_cast<std::uint32_t>(digit);
            Advance();
        }
        return true;
    }

    bool ParseString(std::string& out) {
        Advance();  // opening quote
        while (true) {
            if (AtEnd()) return Fail("unterminated string");
            const auto c = static_cast<unsigned char>(Peek());
            if (c == '"') {
                Advance();
                return true;
            }
            // Also refuses a raw line break, so the column count for plain characters below needs
            // no line handling.
            if (c < 0x20u) return Fail("control character in a string (write it as an escape)");
            if (c == '\\') {
                Advance();
                if (AtEnd()) return Fail("unterminated string");
                const char e = Peek();
                Advance();
                switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    std::uint32_t unit = 0;
                    if (!ParseHex4(unit)) return false;
                    // A low half is valid only right after a high one, which the next branch
                    // consumes together with it; met here, it has no partner.
                    if (unit >= 0xDC00u && unit <= 0xDFFFu) return Fail("lone low surrogate in a \\u escape");
                    if (unit >= 0xD800u && unit <= 0xDBFFu) {
                        if (m_Text.substr(m_Pos, 2) != "\\u") return Fail("high surrogate without its low half");
                        Advance();
                        Advance();
                        std::uint32_t low = 0;
                        if (!ParseHex4(low)) return false;
                        if (low < 0xDC00u || low > 0xDFFFu) return Fail("high surrogate without its low half");
                        unit = 0x10000u + ((unit - 0xD800u) << 10) + (low - 0xDC00u);
                    }
                    AppendUtf8(out, unit);
                    break;
                }
                default: return Fail("unknown escape in a string");
                }
                continue;
            }
            std::uint32_t code_point = 0;
            // Plain characters, ASCII included, are checked and then copied as they are. The
            // cursor is moved by hand because Advance would count bytes: "é" is two bytes but one
            // column.
            const std::size_t length = DecodeUtf8(m_Text, m_Pos, code_point);
            if (length == 0) return Fail("the file is not valid UTF-8");
            out.append(m_Text.substr(m_Pos, length));
            m_Pos += length;
            ++m_Column;
        }
    }

    // Needs at least one digit, which is what refuses "-", "1." and "1e".
    bool Digits() {
        if (AtEnd() || Peek() < '0' || Peek() > '9') return Fail("malformed number");
        while (!AtEnd() && Peek() >= '0' && Peek() <= '9') Advance();
        return true;
    }

    // Walks the number grammar first and converts afterwards, because from_chars alone would also
    // take forms JSON forbids, such as "01" or "1.".
    bool ParseNumber(JsonValue& value) {
        const std::size_t start = m_Pos;
        if (Peek() == '-') Advance();
        if (AtEnd()) return Fail("malformed number");
        // A leading zero stands alone: in "01" the number ends after the 0, and the 1 is refused
        // by whoever expects a comma, a bracket or the end.
        if (Peek() == '0') {
            Advance();
        } else if (!Digits()) {
            return false;
        }
        if (!AtEnd() && Peek() == '.') {
            Advance();
            if (!Digits()) return false;
        }
        if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
            Advance();
            if (!AtEnd() && (Peek() == '+' || Peek() == '-')) Advance();
            if (!Digits()) return false;
        }
        value.Type = JsonValue::Kind::Number;
        value.Text = std::string(m_Text.substr(start, m_Pos - start));
        // from_chars ignores the locale, so the decimal point is a dot everywhere. A number like
        // 1e400 still parses, with Number 0.0, and only Text tells it from a real zero.
        const auto [end, error] =
            std::from_chars(value.Text.data(), value.Text.data() + value.Text.size(), value.Number);
        // Out of range: the text is kept, the value is not usable.
        if (error != std::errc() || end != value.Text.data() + value.Text.size()) value.Number = 0.0;
        return true;
    }

    // A view, so the text must outlive the parser.
    std::string_view m_Text;
    // Byte offset of the next unread byte, while m_Column counts characters.
    std::size_t m_Pos = 0;
    int m_Line = 1;
    int m_Column = 1;
    bool m_Failed = false;
    JsonError m_Error;
};

}  // namespace

// The parser lives until Run returns, and the values hold copies of their strings, so the caller
// may drop the text afterwards.
JsonParseResult ParseJson(std::string_view text) { return Parser(text).Run(); }

std::string_view JsonKindName(JsonValue::Kind kind) {
    switch (kind) {
    case JsonValue::Kind::Null: return "null";
    case JsonValue::Kind::Bool: return "a true/false value";
    case JsonValue::Kind::Number: return "a number";
    case JsonValue::Kind::String: return "a string";
    case JsonValue::Kind::Array: return "an array";
    case JsonValue::Kind::Object: return "an object";
    }
    // Reached only by a value outside the enum. With no default in the switch, compilers can warn
    // when a new kind has no name here.
    return "a value";
}

std::string JsonStringLiteral(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Works byte by byte: bytes from 0x80 up need no escape and are copied, which keeps UTF-8
        // sequences whole. The text is not checked for being valid UTF-8.
        if (!AppendJsonEscape(out, static_cast<unsigned char>(c))) out += c;
    }
    out += '"';
    return out;
}

std::string JsonFileErrorText(const JsonError& error) {
    return "not a valid JSON file (line " + std::to_string(error.Line) + ", column " + std::to_string(error.Column) +
           ": " + error.Reason + ")";
}
