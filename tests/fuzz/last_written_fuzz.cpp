// libFuzzer target for the reader of the record of writes: the input is a
// meta file and a key map, split at the first 0 byte (no 0 byte: a meta file
// and an empty key map), put in a records folder as the std and the fn
// layer's record. Reading must never crash, and a record taken must be the
// key map as stored and load back whole.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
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

// One folder for the whole run, made like the program's own (mode 0700),
// removed at exit. A plain array: it must outlive every destructor run at exit.

const char* Folder() { return FuzzFolder("/tmp/quillo-fuzz-last-written-XXXXXX").c_str(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view meta = input.substr(0, split);
    const std::string_view map = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    const LastWrittenStore store{std::string(Folder())};
    for (const bool fn_layer : {false, true}) {
        const LastWrittenKey key{0x0C45, 0x7908, fn_layer};
        PutFuzzFile(store.MetaPath(key), meta);
        PutFuzzFile(store.MapPath(key), map);
        const LastWrittenLookup lookup = store.Read(key);
        if (lookup.State == LastWrittenLookup::Kind::None) __builtin_trap();  // both files are there
        if (lookup.State == LastWrittenLookup::Kind::Ignored) {
            if (lookup.Reason.empty() || !lookup.Record.MapText.empty()) __builtin_trap();
            continue;
        }
        if (lookup.Record.MapText != map) __builtin_trap();
        RemapEditor editor(PageRemapKeys());
        if (LoadKeyMap(lookup.Record.MapText, lookup.Record.MapPath, editor)) __builtin_trap();
        // Only the layer of the record holds edits.
        const KeyCodeTable& other = fn_layer ? editor.StdTable() : editor.FnTable();
        if (other != (fn_layer ? FactoryStdTable : FactoryFnTable)) __builtin_trap();
    }
    return 0;
}
