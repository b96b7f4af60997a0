#pragma once

namespace platform {

// A display a window could appear on: a Wayland or local X server that accepts a
// connection, or a remote X display (trusted as set). Not the offscreen platform.
bool DisplayReachable();

}  // namespace platform
