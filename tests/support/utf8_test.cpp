/*
 * Checks that UTF-8 is decoded and encoded strictly, and that text and paths are escaped and
 * shortened before they go into a message. Tables of named cases drive the decoding and quoting
 * tests, and the decoding test also encodes each accepted code point again, so the two directions
 * check each other. The path tests go through their own list of cases and then look at how a long
 * path is shortened. No test depends on another, so a case can be added or removed alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/utf8.h"

namespace {

struct DecodeCase {
    const char* Name;
    std::string Text;    // decoded from its first byte
    std::size_t Length;  // 0: not well-formed
    std::uint32_t CodePoint;
};

class Utf8Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, AnswersLengthAndCodePointOrRefuses) {
    const DecodeCase& c = GetParam();
    // None of the cases decodes to this value, so finding it afterwards shows that a refused
    // decode left the caller's variable untouched.
    std::uint32_t code_point = 0xDEADu;
    EXPECT_EQ(DecodeUtf8(c.Text, 0, code_point), c.Length);
    EXPECT_EQ(code_point, c.Length == 0 ? 0xDEADu : c.CodePoint);
    // A refused text has no code point to encode. For the others just the first Length bytes are
    // compared, since "Ab" decodes to 0x41 from one byte and leaves the "b".
    if (c.Length != 0) {
        std::string encoded;
        AppendUtf8(encoded, c.CodePoint);
        EXPECT_EQ(encoded, c.Text.substr(0, c.Length)) << "decoding undoes encoding";
    }
}

// Several cases sit right at a limit: F4 8F BF BF is 0x10FFFF and accepted, while F4 90 80 80
// would be 0x110000 and is refused. E2 82 AC carries 0x2, 0x02 and 0x2C, which gives 0x2000 + 0x80
// + 0x2C = 0x20AC.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decode,
    testing::Values(
        DecodeCase{"Ascii", "Ab", 1, 0x41}, DecodeCase{"Nul", std::string(1, '\0'), 1, 0},
        DecodeCase{"TwoBytes", "\xC2\xB7", 2, 0xB7}, DecodeCase{"ThreeBytes", "\xE2\x82\xAC", 3, 0x20AC},
        DecodeCase{"FourBytes", "\xF0\x9F\x98\x80", 4, 0x1F600}, DecodeCase{"Largest", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        DecodeCase{"AboveLargest", "\xF4\x90\x80\x80", 0, 0}, DecodeCase{"OverlongTwoBytes", "\xC0\xAF", 0, 0},
        DecodeCase{"OverlongThreeBytes", "\xE0\x9F\xBF", 0, 0},
        DecodeCase{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", 0, 0}, DecodeCase{"Surrogate", "\xED\xA0\x80", 0, 0},
        DecodeCase{"LastBeforeSurrogates", "\xED\x9F\xBF", 3, 0xD7FF}, DecodeCase{"StrayContinuation", "\x80", 0, 0},
        DecodeCase{"Truncated", "\xE2\x82", 0, 0}, DecodeCase{"BadContinuation", "\xC2\x41", 0, 0},
        DecodeCase{"ByteFF", "\xFF", 0, 0}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.Name); });

TEST(Utf8Decode, StartsAtTheGivenPosition) {
    const std::string text = "a\xE2\x82\xAC";
    std::uint32_t code_point = 0;
    EXPECT_EQ(DecodeUtf8(text, 1, code_point), 3u);
    EXPECT_EQ(code_point, 0x20ACu);
    // Position 2 is the continuation byte 0x82, in the middle of the character, so decoding there
    // is refused rather than moved to a boundary.
    EXPECT_EQ(DecodeUtf8(text, 2, code_point), 0u);
}

struct QuoteCase {
    const char* Name;
    std::string Text;
    // Counted in characters of the input, not in bytes or in the length of the escapes.
    std::size_t MaxChars;
    std::string Quoted;
};

class QuoteForMessageTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteForMessageTest, EscapesEverythingATerminalCouldActOn) {
    EXPECT_EQ(QuoteForMessage(GetParam().Text, GetParam().MaxChars), GetParam().Quoted);
}

// U+1F600 becomes a pair: less 0x10000 it is 0xF600, whose upper ten bits give 0xD83D and lower
// ten 0xDE00.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuoteForMessageTest,
    testing::Values(QuoteCase{"Plain", "Caps Lock", 40, "\"Caps Lock\""},
                    QuoteCase{"QuoteAndBackslash", "a\"b\\c", 40, R"("a\"b\\c")"},
                    QuoteCase{"LineEnds", "a\nb\rc\td", 40, R"("a\nb\rc\td")"},
                    QuoteCase{"EscapeAndDelete", "\x1B[2J\x7F", 40, R"("\u001B[2J\u007F")"},
                    QuoteCase{"NonAscii", "\xC3\xA9\xE2\x82\xAC", 40, R"("\u00E9\u20AC")"},
                    QuoteCase{"AstralAsSurrogatePair", "\xF0\x9F\x98\x80", 40, R"("\uD83D\uDE00")"},
                    QuoteCase{"StrayBytesEachShowOnce", "a\xFF\xC2", 40, R"("a\uFFFD\uFFFD")"},
                    QuoteCase{"CutAtCharactersNotBytes", "\xC3\xA9\xC3\xA9xyz", 3, R"("\u00E9\u00E9x...")"},
                    QuoteCase{"ExactlyMaxIsNotCut", "abc", 3, "\"abc\""}, QuoteCase{"Empty", "", 40, "\"\""}),
    [](const testing::TestParamInfo<QuoteCase>& info) { return std::string(info.param.Name); });

TEST(PathForMessage, EscapesControlsAndStrayBytesAndKeepsTheRest) {
    struct Case {
        std::string Path;
        std::string Shown;
    };
    // The path with a NUL needs its length of 6 given, or the string would end after "nul".
    const std::vector<Case> cases{
        {"/home/ann/map \"1\".json", "/home/ann/map \"1\".json"},
        {"/tmp/Kl\xC3\xA4nge \xE2\x82\xAC.json", "/tmp/Kl\xC3\xA4nge \xE2\x82\xAC.json"},
        {"a\nb\tc\x1B[2Jd\x7F.json", "a\\nb\\tc\\u001B[2Jd\\u007F.json"},
        {"c1\xC2\x85.json", "c1\\u0085.json"},
        {"pic\xFF.png", "pic\\xFF.png"},
        {"back\\slash", "back\\\\slash"},
        {std::string("nul\0in", 6), "nul\\u0000in"},
    };
    for (const Case& c : cases) EXPECT_EQ(PathForMessage(c.Path), c.Shown) << c.Path;
}

// A long path is cut in the middle at whole characters, never inside an
// escape, so that both its start and its file name show.
TEST(PathForMessage, ALongPathIsCutInTheMiddle) {
    EXPECT_EQ(PathForMessage("/abcdefgh/x.json", 16), "/abcdefgh/x.json");
    // The three dots count towards the limit: 10 leaves 7 characters, 4 from the start and 3 from
    // the end.
    EXPECT_EQ(PathForMessage("/abcdefgh/x.json", 10), "/abc...son");
    // An escape counts as the one character it stands for, so a limit of 5 keeps one newline at
    // each end although 7 characters are printed.
    EXPECT_EQ(PathForMessage("\n\n\n\n\n\n", 5), "\\n...\\n");
    // A limit of 4 leaves room for one character, and the start gets it.
    EXPECT_EQ(PathForMessage("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 4), "\xC3\xA9...");
    const std::string shown = PathForMessage("/" + std::string(100000, 'a') + "/map.json");
    // Without a limit argument the result has 160 characters, which here are also 160 bytes
    // because the path is ASCII.
    EXPECT_EQ(shown.size(), 160u);
    EXPECT_EQ(shown.substr(0, 2), "/a");
    EXPECT_EQ(shown.substr(shown.size() - 9), "/map.json");
    EXPECT_NE(shown.find("a...a"), std::string::npos);
}

}  // namespace
