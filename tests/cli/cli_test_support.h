#pragma once

#include <QStringList>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "device/simulated_keyboard.h"
#include "tests/scratch_folder.h"

// The lines of a text, each without its line end.
std::vector<std::string> Lines(const std::string& text);

struct CommandRun {
    int Exit = -1;
    std::string Out;
    std::string Err;
};

// Runs `quillo ARGS` in process; --simulate gets a keyboard that setup may
// give faults, the system platform is an unplugged keyboard.
CommandRun RunQuillo(const QStringList& args, const std::function<void(SimulatedKeyboard&)>& setup = {});
