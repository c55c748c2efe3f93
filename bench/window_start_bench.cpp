// Start-up of the main window against a bare Qt dialog program, both run
// offscreen in the same session, alternately: wall time from exec to the
// shown window, and peak resident memory.
//   bench_window_start [runs]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Run {
    double Milliseconds;
    long MaxRssKib;
};

Run RunOnce(const std::string& program) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        freopen("/dev/null", "w", stderr);  // Qt's offscreen notes are not figures
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", program.c_str(), status);
        std::exit(1);
    }
    return {std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::string folder = argv[0];
    folder = folder.substr(0, folder.find_last_of('/') + 1);
    const std::string baseline = folder + "baseline_dialog";
    const std::string quillo = folder + "start_probe";

    RunOnce(baseline);  // warm the file cache for both
    RunOnce(quillo);
    std::vector<double> base_ms, quillo_ms, base_rss, quillo_rss;
    for (int i = 0; i < runs; ++i) {
        const Run b = RunOnce(baseline);
        const Run q = RunOnce(quillo);
        base_ms.push_back(b.Milliseconds);
        quillo_ms.push_back(q.Milliseconds);
        base_rss.push_back(static_cast<double>(b.MaxRssKib));
        quillo_rss.push_back(static_cast<double>(q.MaxRssKib));
    }
    const double base_time = Median(base_ms), quillo_time = Median(quillo_ms);
    const double base_mem = Median(base_rss) / 1024.0, quillo_mem = Median(quillo_rss) / 1024.0;
    std::printf("runs each:                 %d\n", runs);
    std::printf("bare Qt dialog, median:    %.1f ms, peak RSS %.1f MiB\n", base_time, base_mem);
    std::printf("Quillo main window:        %.1f ms, peak RSS %.1f MiB\n", quillo_time, quillo_mem);
    std::printf("start-up ratio:            %.2f (goal <= 1.30)\n", quillo_time / base_time);
    std::printf("memory above the baseline: %.1f MiB (goal <= 15)\n", quillo_mem - base_mem);
    return 0;
}
