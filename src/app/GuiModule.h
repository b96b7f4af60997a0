// The Qt parts live in a module loaded on first use, so the modes without a window start
// without loading the GUI toolkit at all.
#pragma once

#include <string>

#include "monitor/WindowSession.h"

namespace app {

struct GuiModule {
    // The module beside the program (or in the private library folder), loaded once; null
    // when it cannot be loaded.
    static const GuiModule* Get();
    // Why it could not be loaded.
    static std::string LoadError();

    // Shows a modal error box (UTF-8 texts) and returns when it is closed.
    void (*showError)(const char* caption, const char* text) = nullptr;
    // Runs the status window until it ends.
    monitor::RunWindowFunction runWindow = nullptr;
};

inline constexpr const char* kGuiModuleName = "libkmx4410rs_gui.so";

}  // namespace app
