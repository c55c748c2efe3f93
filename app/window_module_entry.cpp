// The one symbol the window module gives the program.
#include "app/window_module.h"
#include "app/window_start.h"
#include "ui/sheet/sheet_export.h"

namespace {

int RunWindowAlone(int& argc, char** argv, const KeyboardChoice& choice, const CommandPlatforms& platforms) {
    return RunWindow(argc, argv, choice, platforms);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const WindowModuleEntries* QuilloWindowModuleEntries() {
    static const WindowModuleEntries entries{RunWindowAlone, ExportSheetCommand};
    return &entries;
}
