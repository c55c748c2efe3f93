// libFuzzer target for the reader of the history of writes: the input is an
// entry's meta file and key map, split at the first 0 byte, where "@SUM@"
// in the meta file stands for the key map's checksum (so that the fuzzer
// gets past it). It is put in a records folder as the oldest entry of the
// standard layer's history and as the Fn layer's newest entry, beside a good
// record of the standard layer. Listing and reading must never crash; every
// entry listed reads back whole with a table of its layer, and the standard
// layer's record stays the good one.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "layouts/remap_keys.h"
#include "model/key_map_file.h"
#include "model/remap_editor.h"
#include "records/last_written.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

// One folder for the whole run, removed at exit; a plain array, as it must
// outlive every destructor run at exit.

const LastWrittenKey StdKey{0x0C45, 0x7908, false, "simulated-usb-0:1"};
const LastWrittenKey FnKey{0x0C45, 0x7908, true, "simulated-usb-0:1"};
constexpr std::string_view GoodMap = R"({"format": "quillo-keymap", "version": 1, "std": {"A": "B"}, "fn": {}})";

std::string Folder() { return FuzzFolder("/tmp/quillo-fuzz-write-history-XXXXXX") + "/quillo"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    std::string meta(input.substr(0, split));
    const std::string_view map = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    for (std::size_t at; (at = meta.find("@SUM@")) != std::string::npos;) meta.replace(at, 5, Fnv1a64(map));

    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
    LastWrittenStore store{Folder()};
    // Two good writes: the first moves into the history, where the input then stands.
    if (store.Record(StdKey, GoodMap, "") || store.Record(StdKey, GoodMap, "")) __builtin_trap();
    const WriteHistory before = store.History(StdKey);
    if (before.Entries.size() != 2) __builtin_trap();
    const HistoryEntry& oldest = before.Entries[1];
    PutFuzzFile(oldest.MetaPath, meta);
    PutFuzzFile(oldest.MapPath, map);
    PutFuzzFile(store.MetaPath(FnKey), meta);
    PutFuzzFile(store.MapPath(FnKey), map);

    const WriteHistory history = store.History(StdKey);
    if (history.Entries.empty() || history.Entries.size() > 3) __builtin_trap();
    for (const HistoryEntry& entry : history.Entries) {
        if (entry.ChangedKeys < 0 || entry.ChangedKeys > 168 || entry.Number < 0) __builtin_trap();
        std::string reason;
        const std::optional<HistoryRecord> whole = store.ReadEntry(StdKey, entry, reason);
        if (!whole || whole->Entry.FnLayer != entry.FnLayer) __builtin_trap();
        // Its key map loads whole and holds only its layer.
        RemapEditor editor(PageRemapKeys());
        if (LoadKeyMap(whole->MapText, entry.MapPath, editor)) __builtin_trap();
        const KeyCodeTable& other = entry.FnLayer ? editor.StdTable() : editor.FnTable();
        if (other != (entry.FnLayer ? FactoryStdTable : FactoryFnTable)) __builtin_trap();
    }
    const LastWrittenLookup current = store.Read(StdKey);
    if (current.State != LastWrittenLookup::Kind::Found || current.Record.MapText != GoodMap) __builtin_trap();
    const LastWrittenLookup fn = store.Read(FnKey);
    if (fn.State == LastWrittenLookup::Kind::Found && fn.Record.MapText != map) __builtin_trap();
    return 0;
}
