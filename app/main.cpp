#include <unistd.h>

#include <csignal>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/standard_streams.h"
#include "app/window_module.h"
#include "app/window_module_loader.h"
#include "cli/command_line.h"
#include "device/hidapi_backend.h"
#include "device/simulated_keyboard.h"
#include "support/descriptor_output.h"
#include "support/exit_code.h"

int main(int argc, char* argv[]) {
    // Output into a pipe whose reader is gone is output lost: the commands
    // see EPIPE and exit with 8 like any other failed write, and the window
    // (which may log tables to stderr) is not killed with its edits unsaved.
    // The program starts no other programs that could inherit this.
    std::signal(SIGPIPE, SIG_IGN);
    HoldClosedStandardStreams();
    const StartRequest request = ClassifyArguments(std::vector<std::string>(argv + 1, argv + argc));
    // The window's code comes in only for the window and for pictures.
    std::string module_error;
    const CommandPlatforms platforms{
        [] { return std::unique_ptr<HidPlatform>(std::make_unique<HidapiPlatform>()); },
        [] { return std::make_unique<SimulatedKeyboard>(); },
        [&module_error](const SheetExportRequest& export_request, std::ostream& err) {
            const WindowModuleEntries* entries = LoadWindowModule(module_error);
            if (entries == nullptr) {
                err << "quillo: " << module_error << " Nothing was written.\n";
                return static_cast<int>(ExitNoDisplay);
            }
            return entries->ExportSheet(export_request, err);
        },
    };
    if (!request.Window) {
        // The commands' output goes through a buffer that keeps the reason
        // of a failed write for the message; stderr is tied to it so that a
        // message follows the output before it.
        DescriptorOutput out_buffer(STDOUT_FILENO);
        std::ostream out(&out_buffer);
        std::ostream& err = StandardError();
        err.tie(&out);
        const int exit = RunCommandRequest(request, platforms, out, err);
        err.tie(nullptr);
        return exit;
    }
    // A C++ stream only when there is something to say: the window's start makes none.
    const WindowModuleEntries* entries = LoadWindowModule(module_error);
    if (entries == nullptr) {
        StandardError() << "quillo: " << module_error << '\n';
        return ExitNoDisplay;
    }
    return entries->RunWindow(argc, argv, request.Keyboards, platforms);
}
