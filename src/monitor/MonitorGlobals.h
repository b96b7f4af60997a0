// The values the status window's poll keeps for the whole process, as one object instead of
// loose globals.
#pragma once

#include <cstdint>

namespace monitor {

struct MonitorGlobals {
    // USB build: 0 = the isolator reported a device identity (or nothing was read yet),
    // 1 = it answered without one, 255 = the authentication failed. Not 0: the poll only
    // probes the printer.
    std::int32_t g_nAuthState = 0;
    // The last result record carries an error code: while a job prints, the window stays on
    // top.
    std::int32_t g_bUrgent = 0;
    // A poll is running.
    std::uint8_t g_bPolling = 0;
    // The code of the last status that could pop the window up.
    std::int32_t g_nLastShownCode = 0;
    // USB build: the link to the printer was lost (or never made) and no sleep status has
    // been shown since.
    std::int32_t g_bLinkLost = 1;
};

}  // namespace monitor
