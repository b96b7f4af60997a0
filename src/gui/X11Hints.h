// What Qt leaves stale in a window's X11 hints. ICCCM: a withdrawn (hidden) window that is to
// become normal is mapped with WM_HINTS saying so. Qt writes that hint only on a state change
// it makes itself, so a window minimized and then hidden can keep "iconic" while Qt, told by the
// window manager, takes it for normal: shown again, the window manager maps it minimized.
#pragma once

class QWidget;

namespace gui {

// Before a hidden top-level window is shown normal: its WM_HINTS ask for the normal state.
// Nothing on other platforms, nor for a window not created yet.
void AskToMapNormal(const QWidget& window);

}  // namespace gui
