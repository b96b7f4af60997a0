#include "platform/Sleeper.h"

#include <poll.h>

#include <chrono>

namespace platform {

void RealSleeper::SleepMilliseconds(int milliseconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (m_stop.Requested()) return;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return;
        // The stop's descriptor wakes the wait; a signal cuts it short too (EINTR).
        pollfd wake{m_stop.WakeFd(), POLLIN, 0};
        ::poll(&wake, wake.fd >= 0 ? 1 : 0, static_cast<int>(left));
    }
}

}  // namespace platform
