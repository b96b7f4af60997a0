/*
 * Finds the GUI shared library, loads it once per process and resolves its error-box and window
 * entry points. Get builds the module through a function-local static on its first call, and
 * returns null when the error-box symbol is missing. LoadError returns whatever text the last
 * failed step left in one shared static string.
 */
#include "app/GuiModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace app {
namespace {

// readlink writes no terminator, so the string is built from the length n; one byte of the buffer
// is kept spare. If the read fails, "." is used as the folder.
std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string exe(path, static_cast<std::size_t>(n));
    return exe.substr(0, exe.rfind('/'));
}

std::string& Error() {
    static std::string error;
    return error;
}

// Beside the program in the build tree; in the private library folder once installed (the
// path from the program folder to it is fixed at configure time, so any prefix works).
void* Open(std::string& path) {
    const std::string folder = ProgramFolder();
    std::string firstError;
    for (const std::string& candidate :
         {folder + "/" + kGuiModuleName,
          folder + "/" + KMX_GUI_MODULE_RELDIR + "/" + kGuiModuleName}) {
        // A candidate that does not exist is skipped without setting an error. One that exists but
        // fails to load keeps its dlerror text only if it is the first failure.
        if (::access(candidate.c_str(), F_OK) != 0) continue;
        path = candidate;
        if (void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
        if (firstError.empty()) firstError = ::dlerror();
    }
    // If no failure was recorded, neither file existed, so the message names both folders.
    Error() = firstError.empty() ? std::string(kGuiModuleName) + " is neither in " + folder +
                                       " nor in " + folder + "/" + KMX_GUI_MODULE_RELDIR
                                 : firstError;
    return nullptr;
}

GuiModule Load() {
    GuiModule module;
    std::string path;
    void* handle = Open(path);
    if (!handle) return module;
    module.showError = reinterpret_cast<void (*)(const char*, const char*)>(
        ::dlsym(handle, "kmx4410rs_show_error"));
    module.runWindow =
        reinterpret_cast<monitor::RunWindowFunction>(::dlsym(handle, monitor::kRunWindowSymbol));
    // A module without the window symbol is still returned, so Get can still provide the error box
    // while the window modes report this text.
    if (!module.runWindow) Error() = std::string(path) + " has no status window";
    return module;
}

}  // namespace

const GuiModule* GuiModule::Get() {
    static const GuiModule module = Load();
    return module.showError ? &module : nullptr;
}

std::string GuiModule::LoadError() {
    return Error();
}

}  // namespace app
