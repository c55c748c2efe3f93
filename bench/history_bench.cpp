// Opening a keyboard's history of writes at its full length (listing it
// and reading its newest entry whole, as the window's History... view does
// when it opens), against what the window reads at its start: the record of
// each layer, which does not grow with the history. Also a write's own
// record keeping on a full history (the oldest entry goes).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "layouts/remap_keys.h"
#include "model/key_map_file.h"
#include "history_folder.h"
#include "records/last_written.h"

namespace {

const LastWrittenKey Keyboard{0x0C45, 0x7908, false, "pci-0000:00:14.0-usb-0:2", true};

LastWrittenKey LayerOf(bool fn) {
    LastWrittenKey key = Keyboard;
    key.FnLayer = fn;
    return key;
}

void OpenHistory(benchmark::State& state) {
    const BenchHistoryFolder folder(Keyboard, static_cast<std::size_t>(state.range(0)));
    const LastWrittenStore store = folder.Store();
    std::size_t listed = 0;
    for (auto _ : state) {
        const WriteHistory history = store.History(Keyboard);
        std::string reason;
        const std::optional<HistoryRecord> first = store.ReadEntry(Keyboard, history.Entries.front(), reason);
        if (!first) state.SkipWithError(reason.c_str());
        listed = history.Entries.size();
        benchmark::DoNotOptimize(first);
    }
    state.counters["entries"] = static_cast<double>(listed);
}
BENCHMARK(OpenHistory)->Arg(1)->Arg(MaxHistoryEntries)->Unit(benchmark::kMillisecond);

// What the window's start reads: both layers' records, never the history.
void ReadRecordsAtStart(benchmark::State& state) {
    const BenchHistoryFolder folder(Keyboard, static_cast<std::size_t>(state.range(0)));
    const LastWrittenStore store = folder.Store();
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.Read(LayerOf(false)));
        benchmark::DoNotOptimize(store.Read(LayerOf(true)));
    }
}
BENCHMARK(ReadRecordsAtStart)->Arg(1)->Arg(MaxHistoryEntries)->Unit(benchmark::kMillisecond);

// A write's record keeping on a full history: its pending entry, then the
// certain one, and the oldest entry removed.
void RecordOnAFullHistory(benchmark::State& state) {
    const BenchHistoryFolder folder(Keyboard, MaxHistoryEntries);
    LastWrittenStore store = folder.Store();
    const std::string map = SaveKeyMap(RemapEditor(PageRemapKeys()), KeyMapLayers::StdOnly);
    for (auto _ : state) {
        PendingWrite write{FactoryStdTable, map, "87Key", WriteSource::Window, ""};
        if (store.MarkUnfinished(LayerOf(false), write) || store.Record(LayerOf(false), map, "87Key")) {
            state.SkipWithError("not recorded");
        }
    }
}
BENCHMARK(RecordOnAFullHistory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
