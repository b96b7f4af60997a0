// SIGTERM, SIGINT and SIGHUP ask the program to end through its normal way out. The handler
// only raises a flag and wakes a descriptor; the classes that wait are given this object.
#pragma once

#include "platform/StopRequest.h"

namespace platform {

class StopSignals : public StopRequest {
  public:
    // Installs the handlers (once per process), without SA_RESTART so that blocking calls
    // return early; SIGPIPE is ignored, so a vanished reader is a failed write.
    StopSignals();

    bool Requested() const override;
    int WakeFd() const override;
};

}  // namespace platform
