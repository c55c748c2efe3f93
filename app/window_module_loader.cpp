#include "app/window_module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <string_view>

#include "app/window_module.h"

namespace {

// The folder of the running program, from the kernel (nothing the caller's
// environment or arguments can change).
std::string ProgramFolder() {
    std::array<char, PATH_MAX> path{};
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return ".";
    const std::string_view program(path.data(), static_cast<std::size_t>(length));
    const std::size_t slash = program.rfind('/');
    return slash == std::string_view::npos ? "." : std::string(program.substr(0, slash));
}

}  // namespace

const WindowModuleEntries* LoadWindowModule(std::string& error) {
    static const WindowModuleEntries* entries = nullptr;
    if (entries != nullptr) return entries;
    const std::string path = ProgramFolder() + "/" + QUILLO_WINDOW_MODULE_RELATIVE;
    // Lazy binding, as the program binds its own libraries: what the window
    // never calls is never looked up.
    void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = dlerror();
        error = "the window module could not be loaded (" + std::string(why != nullptr ? why : path) +
                "). Reinstall Quillo.";
        return nullptr;
    }
    const auto entry = reinterpret_cast<WindowModuleEntryFunction>(dlsym(module, WindowModuleEntry));
    if (entry == nullptr) {
        error = "the window module " + path + " is not the one of this Quillo. Reinstall Quillo.";
        return nullptr;
    }
    entries = entry();
    return entries;
}
