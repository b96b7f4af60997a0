#include "app/GuiModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace app {
namespace {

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

GuiModule Load() {
    GuiModule module;
    const std::string path = ProgramFolder() + "/" + kGuiModuleName;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        Error() = ::dlerror();
        return module;
    }
    module.showError = reinterpret_cast<void (*)(const char*, const char*)>(
        ::dlsym(handle, "kmx4410rs_show_error"));
    module.runWindow =
        reinterpret_cast<monitor::RunWindowFunction>(::dlsym(handle, monitor::kRunWindowSymbol));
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
