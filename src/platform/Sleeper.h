#pragma once

#include "platform/StopRequest.h"

namespace platform {

// A plain sleep that handles nothing meanwhile; injected so tests need not wait.
class Sleeper {
  public:
    virtual ~Sleeper() = default;
    virtual void SleepMilliseconds(int milliseconds) = 0;
};

class RealSleeper : public Sleeper {
  public:
    explicit RealSleeper(const StopRequest& stop = NeverStop()) : m_stop(stop) {}
    // Ends early when a stop is requested.
    void SleepMilliseconds(int milliseconds) override;

  private:
    const StopRequest& m_stop;
};

}  // namespace platform
