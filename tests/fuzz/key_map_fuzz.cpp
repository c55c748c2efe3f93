// libFuzzer target for the key-map loader: any bytes must be refused or
// loaded without a crash, and a loaded map must save and load back to the
// same tables.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "layouts/remap_keys.h"
#include "model/key_map_file.h"
#include "support/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    (void)QuoteForMessage(text);
    RemapEditor editor(PageRemapKeys());
    if (std::optional<KeyMapError> error = LoadKeyMap(text, "fuzz.json", editor)) {
        if (error->Reason.empty()) __builtin_trap();
        if (editor.StdTable() != FactoryStdTable || editor.FnTable() != FactoryFnTable) __builtin_trap();
        return 0;
    }
    RemapEditor again(PageRemapKeys());
    if (LoadKeyMap(SaveKeyMap(editor), "saved.json", again)) __builtin_trap();
    if (again.StdTable() != editor.StdTable() || again.FnTable() != editor.FnTable()) __builtin_trap();
    return 0;
}
