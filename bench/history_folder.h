#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "layouts/remap_keys.h"
#include "model/key_map_file.h"
#include "model/remap_editor.h"
#include "records/last_written.h"

// A records folder (FOLDER/quillo) holding `entries` writes of keyboard,
// alternating maps of a few keys and both layers, removed at exit.
class BenchHistoryFolder {
public:
    BenchHistoryFolder(const LastWrittenKey& keyboard, std::size_t entries) {
        char pattern[] = "/tmp/quillo-bench-history-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        m_Path = pattern;
        LastWrittenStore store = Store();
        RemapEditor editor(PageRemapKeys());
        for (std::size_t i = 0; i < entries; ++i) {
            const bool fn = i % 4 == 3;
            if (!fn) editor.Drop(Layer::Std, static_cast<int>(i % 40), static_cast<int>((i * 7 + 3) % 40));
            const std::string map = SaveKeyMap(editor, fn ? KeyMapLayers::FnOnly : KeyMapLayers::StdOnly);
            LastWrittenKey layer = keyboard;
            layer.FnLayer = fn;
            if (store.Record(layer, map, "87Key")) std::abort();
        }
    }
    ~BenchHistoryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    BenchHistoryFolder(const BenchHistoryFolder&) = delete;
    BenchHistoryFolder& operator=(const BenchHistoryFolder&) = delete;

    // The state folder (XDG_STATE_HOME) whose quillo/ holds the records.
    const std::string& Path() const { return m_Path; }
    LastWrittenStore Store() const { return LastWrittenStore(m_Path + "/quillo"); }

private:
    std::string m_Path;
};
