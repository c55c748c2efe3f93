#pragma once

#include <sys/types.h>

#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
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

// Where the built program's standard output or error goes: Gone is a pipe
// whose reader has already gone, as in `quillo reports | true`, with SIGPIPE
// as a shell leaves it.
enum class Stream { Captured, Full, Closed, Gone };

struct ProgramRun {
    bool Crashed = false;
    int Exit = -1;
    std::string Out;  // when captured
    std::string Err;  // when captured
};

// Runs the built program with arguments; environment names set to "" are
// removed from the caller's environment, the others set.
ProgramRun RunProgram(const std::vector<std::string>& args,
                      const std::vector<std::pair<std::string, std::string>>& environment = {},
                      Stream out = Stream::Captured, Stream err = Stream::Captured);

// Runs the built program with arguments passed as the bytes they are (QProcess
// passes only text); both streams captured, nothing on its input. user, when
// given (the caller being root), is the user it runs as.
ProgramRun RunProgramWithBytes(const std::vector<std::string>& args, std::optional<uid_t> user = std::nullopt);
