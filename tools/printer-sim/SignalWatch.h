// SIGTERM and SIGINT as a readable descriptor, so the main loop sees them in poll().
#pragma once

#include "printer-sim/FileDescriptor.h"

namespace printersim {

class SignalWatch {
  public:
    // Blocks the two signals for this thread and opens a signalfd for them.
    SignalWatch();

    int fd() const { return m_fd.get(); }

    // True when one of the signals has arrived; consumes it.
    bool Caught();

  private:
    FileDescriptor m_fd;
};

}  // namespace printersim
