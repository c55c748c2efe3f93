#include "cli_test_support.h"

#include <stdlib.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "cli/command_line.h"

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

CommandRun RunQuillo(const QStringList& args, const std::function<void(SimulatedKeyboard&)>& setup) {
    CommandPlatforms platforms{
        [] {
            auto keyboard = std::make_unique<SimulatedKeyboard>(false);
            keyboard->Unplug();
            return std::unique_ptr<HidPlatform>(std::move(keyboard));
        },
        [setup] {
            auto keyboard = std::make_unique<SimulatedKeyboard>(false);
            if (setup) setup(*keyboard);
            return keyboard;
        },
    };
    std::ostringstream out;
    std::ostringstream err;
    CommandRun run;
    run.Exit = RunCommand(QStringList{QStringLiteral("quillo")} + args, platforms, out, err);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}
