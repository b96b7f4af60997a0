// SIGTERM, SIGINT and SIGHUP ask the program to end through its normal way out. The handler
// only raises a flag (and wakes a poll on StopSignals::Fd()); the run modes look at it.
#pragma once

namespace platform {

class StopSignals {
  public:
    // Installs the handlers, without SA_RESTART so blocking calls return early.
    static void Install();
    static bool Requested();
    // Readable once a stop was requested: for event loops that wait on descriptors.
    static int Fd();
    // For tests.
    static void Reset();
};

}  // namespace platform
