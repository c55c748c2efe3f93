// The commands' wall time from exec to exit, side by side with a bare Qt Core
// program and /bin/true, in rotated rounds so that the machine's drift falls
// on each alike. Prints the median and the spread (10th to 90th percentile)
// of each, and each command's ratio to the bare program.
//
//   bench_command_start QUILLO BARE_CORE [ROUNDS]
//
// apply writes to the simulated keyboard (its three reports paced 10 ms
// apart, 30 ms in all) and keeps its record in a folder of its own.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Subject {
    std::string Name;
    std::vector<std::string> Argv;
    std::vector<double> Milliseconds;
};

double RunOnce(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "bench_command_start: cannot run %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_command_start: %s failed (status %d)\n", argv[0], status);
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const std::size_t at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_command_start QUILLO BARE_CORE [ROUNDS]\n");
        return 2;
    }
    const std::string quillo = argv[1];
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 200;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quillo-command-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "runtime");
    const std::string map = (folder / "map.json").string();
    std::ofstream(map) << R"({"format": "quillo-keymap", "version": 1, "std": {"Ctrl": "Caps"}, "fn": {}})";
    // The record and the write lock in folders of the benchmark's own: no
    // other writer's lock can fail it.
    setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);

    std::vector<Subject> subjects{
        {"/bin/true", {"/bin/true"}, {}},
        {"bare QCoreApplication", {argv[2]}, {}},
        {"quillo --version", {quillo, "--version"}, {}},
        {"quillo reports", {quillo, "reports"}, {}},
        {"quillo list --simulate", {quillo, "list", "--simulate"}, {}},
        {"quillo apply --simulate", {quillo, "apply", map, "--simulate=/dev/null"}, {}},
    };
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < subjects.size(); ++k) {
            Subject& subject = subjects[(k + static_cast<std::size_t>(round)) % subjects.size()];
            subject.Milliseconds.push_back(RunOnce(subject.Argv));
        }
    }
    const double bare = Percentile(subjects[1].Milliseconds, 0.5);
    const double version = Percentile(subjects[2].Milliseconds, 0.5);
    std::printf("%d rounds, wall time from exec to exit, median [10th-90th percentile]\n", rounds);
    for (const Subject& subject : subjects) {
        const double median = Percentile(subject.Milliseconds, 0.5);
        std::printf("%-26s %7.2f ms [%6.2f-%6.2f]  %.2fx the bare QCoreApplication\n", subject.Name.c_str(), median,
                    Percentile(subject.Milliseconds, 0.1), Percentile(subject.Milliseconds, 0.9), median / bare);
    }
    std::printf("apply above 30 ms of paced reports and the --version floor: %+.2f ms\n",
                Percentile(subjects.back().Milliseconds, 0.5) - 30.0 - version);
    // The pauses themselves end late by the system's wake-up latency, which
    // no program can save: three 10 ms pauses timed here, as apply takes them.
    std::vector<double> late;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        auto since = start;
        for (int pause = 0; pause < 3; ++pause) {
            std::this_thread::sleep_until(since + std::chrono::milliseconds(10));
            since = std::chrono::steady_clock::now();
        }
        late.push_back(std::chrono::duration<double, std::milli>(since - start).count() - 30.0);
    }
    std::printf("  of which three 10 ms pauses end late by: %+.2f ms (median)\n", Percentile(late, 0.5));
    std::filesystem::remove_all(folder);
    return 0;
}
