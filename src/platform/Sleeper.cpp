#include "platform/Sleeper.h"

#include <time.h>

#include "platform/StopSignals.h"

namespace platform {

void RealSleeper::SleepMilliseconds(int milliseconds) {
    if (milliseconds <= 0 || StopSignals::Requested()) return;
    timespec ts{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // A signal cuts the sleep short; the stop flag it sets is checked by the caller.
    ::nanosleep(&ts, nullptr);
}

}  // namespace platform
