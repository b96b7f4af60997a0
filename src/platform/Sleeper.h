#pragma once

namespace platform {

// A plain sleep that handles nothing meanwhile; injected so tests need not wait.
class Sleeper {
  public:
    virtual ~Sleeper() = default;
    virtual void SleepMilliseconds(int milliseconds) = 0;
};

class RealSleeper : public Sleeper {
  public:
    void SleepMilliseconds(int milliseconds) override;
};

}  // namespace platform
