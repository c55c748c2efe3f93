#pragma once

#include <iosfwd>

struct CommandPlatforms;
struct KeyboardChoice;
struct SheetExportRequest;

// The window's code (Qt Gui, Widgets and the platform plugins with it) lives
// in a module of its own, quillo_window.so, which the program loads only
// when the window starts or `quillo export` draws: the commands load Qt Core
// alone. The module answers its entry points through one C function.
struct WindowModuleEntries {
    int (*RunWindow)(int& argc, char** argv, const KeyboardChoice& choice, const CommandPlatforms& platforms);
    int (*ExportSheet)(const SheetExportRequest& request, std::ostream& err);
};

using WindowModuleEntryFunction = const WindowModuleEntries* (*)();
inline constexpr const char* WindowModuleEntry = "QuilloWindowModuleEntries";
