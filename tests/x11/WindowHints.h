// Writes a window's ICCCM hints straight into the test's X server, to put a window into a state
// that the real programs reach only now and then.
#pragma once

#include <string>

#include "x11/XSession.h"

namespace x11 {

// WM_HINTS of window id then ask for it to be mapped iconic, the rest of the hints kept.
void SetIconicHint(const XSession& x, const std::string& id);

}  // namespace x11
