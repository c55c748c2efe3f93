// Start-up of the main window against a bare Qt dialog program, both run
// offscreen in the same session, alternately: wall time from exec to the
// window's first paint (each probe says when, see shown_stamp.h), with
// Quillo's phases (application, window constructed, page built, painted),
// and peak resident memory; the time to the process's exit and the CPU time
// for reference. The figure users feel is measured on a real X server by
// ../shared/measure/startup-ratio.sh; this one runs anywhere.
//   bench_window_start [runs]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Run {
    // Each phase the probe told, with the milliseconds from fork to its end.
    std::vector<std::pair<std::string, double>> Phases;
    double Milliseconds;      // from fork to the window shown
    double ExitMilliseconds;  // from fork to the process gone
    double CpuMilliseconds;   // user and system time of the process
    long MaxRssKib;
};

double Milliseconds(const timeval& time) { return time.tv_sec * 1000.0 + time.tv_usec / 1000.0; }

long long MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The baseline dialog's flag: it tells its phases and quits once painted.
constexpr const char* QuitAfterPaint = "--quit-after-paint";

// argument: one for the program, or nullptr for none.
Run RunOnce(const std::string& program, const char* argument = nullptr) {
    int out[2];
    if (pipe(out) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const long long start = MonotonicNanoseconds();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        freopen("/dev/null", "w", stderr);  // Qt's offscreen notes are not figures
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(program.c_str(), program.c_str(), argument, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string said;
    char buffer[128];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const long long end = MonotonicNanoseconds();
    long long shown = 0;
    std::vector<std::pair<std::string, double>> phases;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
        char name[64] = {};
        long long at = 0;
        if (std::sscanf(line.c_str(), "shown %lld", &at) == 1) shown = at;
        // "phase NAME WORDS... <nanoseconds>": the name runs to the last space.
        if (line.rfind("phase ", 0) == 0) {
            const std::size_t last = line.find_last_of(' ');
            std::snprintf(name, sizeof name, "%s", line.substr(6, last - 6).c_str());
            phases.emplace_back(name, (std::atoll(line.c_str() + last + 1) - start) / 1e6);
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || shown == 0) {
        std::fprintf(stderr, "%s failed (status %d, said \"%s\")\n", program.c_str(), status, said.c_str());
        std::exit(1);
    }
    return {std::move(phases), (shown - start) / 1e6, (end - start) / 1e6,
            Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime), usage.ru_maxrss};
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

    RunOnce(baseline, QuitAfterPaint);  // warm the file cache for both
    RunOnce(quillo);
    std::vector<std::pair<std::string, std::vector<double>>> phases;  // in the order told
    std::vector<std::pair<std::string, std::vector<double>>> base_phases;
    std::vector<double> base_ms, quillo_ms, base_rss, quillo_rss, base_cpu, quillo_cpu, pair_ratios, base_exit,
        quillo_exit;
    for (int i = 0; i < runs; ++i) {
        const Run b = RunOnce(baseline, QuitAfterPaint);
        const Run q = RunOnce(quillo);
        for (auto [told, list] : {std::pair{&q.Phases, &phases}, std::pair{&b.Phases, &base_phases}}) {
            for (const auto& [name, at] : *told) {
                auto known = std::find_if(list->begin(), list->end(), [&](const auto& p) { return p.first == name; });
                if (known == list->end()) known = list->insert(list->end(), {name, {}});
                known->second.push_back(at);
            }
        }
        base_ms.push_back(b.Milliseconds);
        quillo_ms.push_back(q.Milliseconds);
        base_exit.push_back(b.ExitMilliseconds);
        quillo_exit.push_back(q.ExitMilliseconds);
        base_cpu.push_back(b.CpuMilliseconds);
        quillo_cpu.push_back(q.CpuMilliseconds);
        // Each pair runs back to back, so its ratio is spared the drift of a
        // shared machine's load over the whole measurement.
        pair_ratios.push_back(q.Milliseconds / b.Milliseconds);
        base_rss.push_back(static_cast<double>(b.MaxRssKib));
        quillo_rss.push_back(static_cast<double>(q.MaxRssKib));
    }
    const double base_time = Median(base_ms), quillo_time = Median(quillo_ms);
    const double base_mem = Median(base_rss) / 1024.0, quillo_mem = Median(quillo_rss) / 1024.0;
    std::printf("runs each:                 %d\n", runs);
    std::printf("from exec to the window shown (median); peak resident memory:\n");
    std::printf("bare Qt dialog, median:    %.1f ms, peak RSS %.1f MiB\n", base_time, base_mem);
    std::printf("Quillo main window:        %.1f ms, peak RSS %.1f MiB\n", quillo_time, quillo_mem);
    std::printf("start-up ratio:            %.2f (goal <= 1.10; the figure of record is the X measure)\n",
                quillo_time / base_time);
    std::printf("  median of pair ratios:   %.2f\n", Median(pair_ratios));
    std::printf("  to the process's exit:   %.1f ms vs %.1f ms, ratio %.2f (closing the window included)\n",
                Median(quillo_exit), Median(base_exit), Median(quillo_exit) / Median(base_exit));
    std::printf("  CPU time to exit:        %.1f ms vs %.1f ms, ratio %.2f\n", Median(quillo_cpu), Median(base_cpu),
                Median(quillo_cpu) / Median(base_cpu));
    std::printf("memory above the baseline: %.1f MiB (goal <= 15)\n", quillo_mem - base_mem);
    // Where the time goes: each phase's end, and its length after the one before (medians).
    for (const auto& [title, list] :
         {std::pair{"Quillo's phases", &phases}, std::pair{"the bare dialog's", &base_phases}}) {
        std::printf("%s (median end, length):\n", title);
        double before = 0;
        for (const auto& [name, ends] : *list) {
            const double end = Median(ends);
            std::printf("  %-22s %6.1f ms  %+6.1f ms\n", name.c_str(), end, end - before);
            before = end;
        }
    }
    return 0;
}
