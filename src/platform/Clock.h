// Today's local date, for the daily reminder state; injected so that tests can make a day
// pass.
#pragma once

namespace platform {

struct LocalDate {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual LocalDate Today() const = 0;
};

class SystemClock : public Clock {
  public:
    LocalDate Today() const override;
};

}  // namespace platform
