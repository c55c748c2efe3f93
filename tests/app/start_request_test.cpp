/*
 * Checks how ClassifyArguments tells a start of the window from a command: each row of a table is
 * classified and compared with the request that comes back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/start_request.h"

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
        // The keyboard choice is compared just for rows that expect the window, so the last two
        // columns of a command's row, such as the one with restore, are not looked at.
        if (c.Window) {
            EXPECT_EQ(request.Keyboards.Simulate, c.Simulate);
            EXPECT_EQ(request.Keyboards.SimulateLog, c.Log);
        }
    }
}

}  // namespace
