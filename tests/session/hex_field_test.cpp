/*
 * Pins down how the text of an id edit becomes a number and how that number is written back. An
 * accepted text is parsed, stored and replaced by its canonical form of at least four digits; a
 * rejected one leaves both text and id alone, shows a warning and asks for the focus. The same
 * cases run on the bare parser and on both edits. The id sources, which fill in the ids for a
 * search, and the helpers for digits, formatting and byte counts are tested after that.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "tests/session/session_test_support.h"

namespace {

// Where Value is empty, Shown repeats Text, because a rejected text is not rewritten.
struct HexCase {
    const char* Text;
    std::optional<std::uint32_t> Value;  // nothing: rejected
    const char* Shown;                   // edit text afterwards
};

// Up to four bytes are accepted: leading white space, a sign, a 0x prefix, then hex digits up to
// the first other character, at least one of them. So "1G" is 1, and "-FFF" wraps in 32 bits to
// 0x100000000 - 0xFFF = 0xFFFFF001.
const HexCase HexCases[] = {
    {"c45", 0x0C45, "0C45"},
    {"C45", 0x0C45, "0C45"},
    {"7908", 0x7908, "7908"},
    {"0", 0, "0000"},
    {"0x1", 1, "0001"},
    {"0X1f", 0x1F, "001F"},
    {"1G", 1, "0001"},
    {"ffff", 0xFFFF, "FFFF"},
    {" +a", 0xA, "000A"},
    {"\t7", 7, "0007"},
    {"-0", 0, "0000"},
    {"-1", 0xFFFFFFFF, "FFFFFFFF"},
    {"-FFF", 0xFFFFF001, "FFFFF001"},
    {"0x", 0, "0000"},  // no digit after the prefix: the 0 is the number
    {"0xG", 0, "0000"},
    {"1中", 1, "0001"},  // 1 + 2 bytes
    {"12345", std::nullopt, "12345"},
    {"FFFFFFFF", std::nullopt, "FFFFFFFF"},
    {"G1", std::nullopt, "G1"},
    {"", std::nullopt, ""},
    {"   ", std::nullopt, "   "},
    {"+", std::nullopt, "+"},
    {"--1", std::nullopt, "--1"},
    {"x1", std::nullopt, "x1"},
    {" 0x12", std::nullopt, " 0x12"},  // 5 bytes
    {"中1", std::nullopt, "中1"},
    {"1中文", std::nullopt, "1中文"},  // 5 bytes in the code page
};

TEST(ParseHexField, CasesOfTheIdEdits) {
    for (const HexCase& c : HexCases) {
        SCOPED_TRACE(std::string("text '") + c.Text + "'");
        EXPECT_EQ(ParseHexText(c.Text), c.Value);

        for (bool vendor : {true, false}) {
            TestPage page;
            // Two different ids, neither of them a value in the table, so that a write to the
            // wrong one is noticed.
            page.Link.VendorId = 0x1111;
            page.Link.ProductId = 0x2222;
            FakeIdField& field = vendor ? page.VendorEdit : page.ProductEdit;
            // A reference into the link, so the checks below see what ParseHexField stored.
            std::uint32_t& stored = vendor ? page.Link.VendorId : page.Link.ProductId;
            // Has to be copied before the call, as stored changes along with the link.
            const std::uint32_t before = stored;
            const std::string_view message = vendor ? VendorIdFormatMessage : ProductIdFormatMessage;
            field.Content = c.Text;

            const bool accepted = ParseHexField(field, stored, page.Prompt, message);

            EXPECT_EQ(accepted, c.Value.has_value());
            EXPECT_EQ(field.Content, c.Shown);
            // An accepted "0" must store 0; only a rejected text falls back to the earlier id.
            EXPECT_EQ(stored, c.Value.value_or(before));
            if (accepted) {
                EXPECT_TRUE(page.Prompt.Shown.empty());
                EXPECT_EQ(field.FocusRequests, 0);
            } else {
                const std::vector<ShownMessage> expected = {{std::string(message), PromptIcon::Warning}};
                EXPECT_EQ(page.Prompt.Shown, expected);
                EXPECT_EQ(field.FocusRequests, 1);
            }
            // The other edit's id is never touched.
            EXPECT_EQ(vendor ? page.Link.ProductId : page.Link.VendorId, vendor ? 0x2222u : 0x1111u);
        }
    }
}

TEST(IdSource, TheDefaultIdsAreTheDefaultTextsOfTheEdits) {
    // Compared as optionals, so a default text that the parser rejects fails as well.
    EXPECT_EQ(ParseHexText(DefaultVendorIdText), std::optional<std::uint32_t>(DefaultKeyboardIds.VendorId));
    EXPECT_EQ(ParseHexText(DefaultProductIdText), std::optional<std::uint32_t>(DefaultKeyboardIds.ProductId));
}

TEST(IdSource, EditsAreReadVendorFirstAndAMalformedIdKeepsItsValue) {
    struct Case {
        const char* Vendor;
        const char* Product;
        std::uint32_t VendorId, ProductId;  // afterwards, from 0x1111:0x2222
        std::vector<std::string_view> Messages;
    };
    // The last row shows that a malformed vendor id does not stop the product from being read, and
    // that the vendor's message comes first.
    const Case cases[] = {
        {"c45", "7908", 0x0C45, 0x7908, {}},
        {"G1", "7908", 0x1111, 0x7908, {VendorIdFormatMessage}},
        {"c45", "12345", 0x0C45, 0x2222, {ProductIdFormatMessage}},
        {"G1", "12345", 0x1111, 0x2222, {VendorIdFormatMessage, ProductIdFormatMessage}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Vendor) + ":" + c.Product);
        TestPage page;
        page.VendorEdit.Content = c.Vendor;
        page.ProductEdit.Content = c.Product;
        std::uint32_t vendor = 0x1111, product = 0x2222;
        page.Ids.UpdateIds(vendor, product, page.Prompt);
        EXPECT_EQ(vendor, c.VendorId);
        EXPECT_EQ(product, c.ProductId);
        std::vector<ShownMessage> expected;
        for (std::string_view message : c.Messages) expected.push_back({std::string(message), PromptIcon::Warning});
        EXPECT_EQ(page.Prompt.Shown, expected);
    }
}

TEST(IdSource, FixedIdsReplaceWhateverWasStoredAndTellNothing) {
    TestPage page;
    // Has no edits to read, so nothing can be malformed and no prompt is due.
    FixedIdSource fixed({0x1234, 0xABCD});
    std::uint32_t vendor = 0xFFFFFFFF, product = 0;
    fixed.UpdateIds(vendor, product, page.Prompt);
    EXPECT_EQ(vendor, 0x1234u);
    EXPECT_EQ(product, 0xABCDu);
    EXPECT_TRUE(page.Prompt.Shown.empty());
}

TEST(HexDigitValue, DigitsAndEverythingElse) {
    // The rejected characters include the direct neighbours of the three ranges: '/' and ':'
    // around the digits, '@' and 'G' around the capitals, '`' and 'g' around the small letters.
    // '\xFF' is negative where char is signed.
    const std::pair<char, int> cases[] = {{'0', 0},  {'9', 9},  {'a', 10},  {'f', 15},   {'A', 10}, {'F', 15},
                                          {'g', -1}, {'G', -1}, {'x', -1},  {' ', -1},   {'/', -1}, {':', -1},
                                          {'@', -1}, {'`', -1}, {'\0', -1}, {'\xFF', -1}};
    // Printed as a number, since NUL and 0xFF would not be readable in a failure message.
    for (const auto& [c, value] : cases) EXPECT_EQ(HexDigitValue(c), value) << static_cast<int>(c);
}

TEST(FormatHex4, CanonicalTexts) {
    // Four digits are a minimum width, not a limit: 0xA is padded to "000A", while 0x12345 keeps
    // its five.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "0000"},      {0xA, "000A"},      {0xAB, "00AB"},       {0xC45, "0C45"},        {0x7908, "7908"},
        {0xFFFF, "FFFF"}, {0x12345, "12345"}, {0xABCDEF, "ABCDEF"}, {0x1000000, "1000000"}, {0xFFFFFFFF, "FFFFFFFF"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatHex4(value), text) << value;
}

TEST(CodePageByteCount, NonAsciiCharactersCountTwo) {
    // Counts differ from UTF-8 lengths: "中" has three bytes there but counts 2, so "a中" is 1 + 2 =
    // 3. Bytes that are not UTF-8 count two each. By this measure "1中文" is five bytes and too long
    // for an id edit.
    const std::pair<const char*, std::size_t> cases[] = {
        {"", 0},
        {"abcd", 4},
        {"中", 2},
        {"中文", 4},
        {"a中", 3},
        {"é", 2},
        {"\xF0\x9F\x98\x80", 2},  // one character outside the BMP
        {"\xFF", 2},
        {"\x80\x80", 4},  // bytes that are not UTF-8
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(CodePageByteCount(text), bytes) << text;
}

}  // namespace
