#pragma once

// The start-up probes tell the benchmark when their window is shown and the
// event loop runs: one line "shown <nanoseconds>" of CLOCK_MONOTONIC on
// standard output, the clock the benchmark read before it started them.
#include <time.h>

#include <cstdio>

inline void ReportShown() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("shown %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
}
