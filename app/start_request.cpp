/*
 * Sorts the command line into window or command and starts the command. ClassifyArguments takes
 * out the --simulate forms, keeps the rest in order and records the first mistake without
 * printing; RunCommandRequest reports that mistake before it makes any keyboards, or hands the
 * rest to RunCommand.
 */
#include "app/start_request.h"

#include <string_view>

#include "cli/command_line.h"

namespace {

constexpr std::string_view SimulateOption = "--simulate";

}  // namespace

StartRequest ClassifyArguments(const std::vector<std::string>& arguments) {
    StartRequest request;
    const std::string simulate_with_log = std::string(SimulateOption) + "=";
    bool options_ended = false;
    int simulates = 0;
    // Like every other option, a second --simulate is a mistake: taking the
    // last one silently would log the tables where the user did not look.
    const auto once = [&] {
        if (++simulates == 2 && !request.Mistake) request.Mistake = "--simulate is given more than once";
    };
    for (const std::string& argument : arguments) {
        if (!options_ended && argument == SimulateOption) {
            once();
            request.Keyboards.Simulate = true;
            continue;
        }
        if (!options_ended && argument.starts_with(simulate_with_log)) {
            once();
            if (argument.size() == simulate_with_log.size()) {
                if (!request.Mistake) request.Mistake = "--simulate= needs a file name after the '='";
                continue;
            }
            request.Keyboards.Simulate = true;
            request.Keyboards.SimulateLog = argument.substr(simulate_with_log.size());
            continue;
        }
        // The -- stays in the list, because the command parser has to see it too; a --simulate
        // after it is an ordinary argument.
        if (argument == "--") options_ended = true;
        request.CommandArguments.push_back(argument);
    }
    // A mistake also rules out the window: a lone --simulate= leaves no command arguments, yet it
    // must reach the usage error in RunCommandRequest.
    request.Window = request.CommandArguments.empty() && !request.Mistake;
    return request;
}

int RunCommandRequest(const StartRequest& request, const CommandPlatforms& platforms, std::ostream& out,
                      std::ostream& err) {
    if (request.Mistake) return UsageError(err, *request.Mistake);
    KeyboardSource keyboards(request.Keyboards, platforms);
    return RunCommand(request.CommandArguments, keyboards, platforms.ExportSheet, out, err);
}
