// --help and the man page list the same exit codes (the README and the user
// reference leave them to the man page).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "cli/command_line.h"
#include "cli_test_support.h"
#include "tests/source_file.h"

namespace {

// The codes of the lines after heading that match entry, up to the next
// line that matches end.
std::set<int> Codes(const std::string& text, const std::string& heading, const std::regex& entry,
                    const std::regex& end) {
    std::set<int> codes;
    const std::vector<std::string> lines = Lines(text);
    auto line = std::find(lines.begin(), lines.end(), heading);
    EXPECT_NE(line, lines.end()) << "no " << heading;
    if (line == lines.end()) return codes;
    for (++line; line != lines.end() && !std::regex_search(*line, end); ++line) {
        std::smatch match;
        if (std::regex_search(*line, match, entry)) codes.insert(std::stoi(match[1]));
    }
    return codes;
}

TEST(ExitCodes, HelpAndManPageListTheSame) {
    std::set<int> all;
    for (int code = ExitSuccess; code <= ExitOutputFailed; ++code) all.insert(code);
    const CommandRun help = RunQuillo({QStringLiteral("--help")});
    EXPECT_EQ(Codes(help.Out, "Exit codes:", std::regex("^  ([0-9]+)  "), std::regex("^$")), all);
    EXPECT_EQ(Codes(ReadSourceFile("packaging/quillo.1.in"), ".SH EXIT STATUS", std::regex("^\\.B ([0-9]+)$"),
                    std::regex("^\\.SH")),
              all);
}

}  // namespace
