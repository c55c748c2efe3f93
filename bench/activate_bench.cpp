#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "device/simulated_keyboard.h"
#include "session/headless_session.h"
#include "session/write_session.h"

namespace {

class NullPrompter : public Prompter {
public:
    void ShowMessage(std::string_view, PromptIcon) override {}
};

// A machine with a few other HID devices around the keyboard.
void AddOtherDevices(SimulatedKeyboard& keyboard) {
    for (int i = 0; i < 8; ++i) {
        keyboard.AddInterfaceBefore({"/dev/hidraw" + std::to_string(i), {0x046D, static_cast<std::uint16_t>(i)}});
    }
}

// The three 10 ms pauses no upload can be faster than.
constexpr double PacingFloorSeconds = 0.030;

// Device side of "Activate New Map" (search, three paced reports, close)
// against the simulated keyboard with real pauses. Goal: at most 1.05 times
// the pacing floor.
void ActivateNewMap(benchmark::State& state) {
    SimulatedKeyboard keyboard(/*real_pause=*/true);
    AddOtherDevices(keyboard);
    NullPrompter prompter;
    HeadlessSession session(keyboard, prompter);
    const KeyCodeTable table = FactoryStdTable;

    double total_seconds = 0;
    for (auto _ : state) {
        // The page resets its ids on show; keep the log small as in use.
        session.Reset();
        const auto start = std::chrono::steady_clock::now();
        const UploadOutcome outcome = WriteToKeyboard(session.Context(), {table}).Outcome;
        total_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (outcome != UploadOutcome::NewMapActivated) state.SkipWithError("upload did not succeed");
    }
    const double mean = total_seconds / static_cast<double>(state.iterations());
    state.counters["ratio_to_30ms"] = mean / PacingFloorSeconds;
    state.counters["over_floor_ms"] = (mean - PacingFloorSeconds) * 1000.0;
}
BENCHMARK(ActivateNewMap)->Unit(benchmark::kMillisecond)->Iterations(100);

// The same without the pauses: what search, build, write and close cost.
void ActivateNewMapWithoutPauses(benchmark::State& state) {
    SimulatedKeyboard keyboard(/*real_pause=*/false);
    AddOtherDevices(keyboard);
    NullPrompter prompter;
    HeadlessSession session(keyboard, prompter);
    for (auto _ : state) {
        session.Reset();
        benchmark::DoNotOptimize(WriteToKeyboard(session.Context(), {FactoryStdTable}).Outcome);
    }
}
BENCHMARK(ActivateNewMapWithoutPauses)->Unit(benchmark::kMicrosecond);

}  // namespace

// The write lock in a runtime folder of the benchmark's own: a lock that any
// other process holds (a window writing, another benchmark) cannot fail it.
int main(int argc, char** argv) {
    std::string folder = (std::filesystem::temp_directory_path() / "quillo-activate-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("bench_activate: a runtime folder");
        return 1;
    }
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
