// Polling with a deadline, never a fixed sleep: the test's own D-Bus and Qt events are served
// meanwhile.
#pragma once

#include <functional>

namespace x11 {

// True as soon as condition holds; false when seconds passed first.
bool WaitUntil(const std::function<bool()>& condition, double seconds);

// Serves the test process's events for about this long.
void Pause(double seconds);

}  // namespace x11
