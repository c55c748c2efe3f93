#include <benchmark/benchmark.h>

#include "device/remap_report.h"

// Building the three reports of a table is on the path of every upload.
static void BuildAllChunks(benchmark::State& state) {
    KeyCodeTable table = FactoryStdTable;
    for (auto _ : state) {
        for (int chunk = 0; chunk < ChunkCount; ++chunk) {
            RemapReport report = BuildRemapReport(table, chunk);
            benchmark::DoNotOptimize(report);
        }
    }
}
BENCHMARK(BuildAllChunks);

BENCHMARK_MAIN();
