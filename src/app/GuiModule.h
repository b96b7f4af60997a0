// The Qt parts live in a module loaded on first use, so the modes without a window start
// without loading the GUI toolkit at all.
#pragma once

namespace app {

struct GuiModule {
    // The module beside the program, loaded once; null when it cannot be loaded.
    static const GuiModule* Get();

    // Shows a modal error box (UTF-8 texts) and returns when it is closed.
    void (*showError)(const char* caption, const char* text) = nullptr;
};

inline constexpr const char* kGuiModuleName = "libkmx4410rs_gui.so";

}  // namespace app
