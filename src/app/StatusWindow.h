// The window modes ("STM", "ALE"): the window's rules on a thread of their own, its face from
// the GUI module, modal until the window ends.
#pragma once

#include "transport/Build.h"

namespace platform {
class Clock;
class Diagnostics;
class ProfileStore;
class StopRequest;
class Trace;
}  // namespace platform
namespace transport {
class CNorvUsb;
}
namespace context {
class CPPL_W3;
}

namespace app {

class CStmApp;

struct StatusWindowPlatform {
    transport::Build build;
    const platform::ProfileStore& profile;
    const platform::Clock& clock;
    const platform::Trace& trace;
    const platform::StopRequest& stop;
    const platform::Diagnostics& diagnostics;
    context::CPPL_W3& context;
    transport::CNorvUsb& transport;
};

// Constructs the window, hands it the application's alert flag and port number, records the
// status command when the mode code was empty, and runs it modally.
void RunStatusWindow(const StatusWindowPlatform& platform, const CStmApp& app, bool alert,
                     bool recordStatusCommand);

}  // namespace app
