/*
 * Checks how ClassifyArguments turns the command line into a StartRequest. One test tells which
 * arguments open the window and, for those, whether the keyboards are simulated and with which
 * log; the other tells when a repeated --simulate becomes a mistake.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace {

using Strings = std::vector<std::string>;

TEST(StartRequest, TheWindowStartsWithoutACommand) {
    struct Case {
        Strings Args;
        bool Window;
        bool Simulate;
        std::optional<std::string> Log;
    };
    const std::vector<Case> cases{
        {{}, true, false, std::nullopt},
        {{"--simulate"}, true, true, std::nullopt},
        {{"--simulate=/tmp/t.log"}, true, true, "/tmp/t.log"},
        {{"--simulate="}, false, false, std::nullopt},
        {{"list"}, false, false, std::nullopt},
        {{"--simulate", "restore"}, false, true, std::nullopt},
        {{"--version"}, false, false, std::nullopt},
        {{"-platform", "offscreen"}, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        const StartRequest request = ClassifyArguments(c.Args);
        EXPECT_EQ(request.Window, c.Window) << testing::PrintToString(c.Args);
        // Simulate and Log are compared for window starts alone: the row of --simulate with
        // restore lists Simulate as true, but nothing reads it.
        if (c.Window) {
            EXPECT_EQ(request.Keyboards.Simulate, c.Simulate);
            EXPECT_EQ(request.Keyboards.SimulateLog, c.Log);
        }
    }
}

TEST(StartRequest, ASecondSimulateIsAMistake) {
    struct Case {
        Strings Args;
        std::optional<std::string> Mistake;
    };
    const std::string twice = "--simulate is given more than once";
    const std::vector<Case> cases{
        {{"--simulate=a", "--simulate=b"}, twice},
        {{"--simulate", "--simulate=b", "restore"}, twice},
        {{"apply", "--simulate=a", "m.json", "--simulate"}, twice},
        {{"--simulate=a", "restore"}, std::nullopt},
        // After -- it is an argument of the command, not an option.
        {{"--simulate", "apply", "--", "--simulate"}, std::nullopt},
    };
    for (const Case& c : cases) {
        const StartRequest request = ClassifyArguments(c.Args);
        EXPECT_EQ(request.Mistake, c.Mistake) << testing::PrintToString(c.Args);
        // A mistake must keep the window shut. In the first row two --simulate options come
        // without a command, which would otherwise be a plain window start.
        EXPECT_FALSE(request.Window && request.Mistake) << testing::PrintToString(c.Args);
    }
}

}  // namespace
