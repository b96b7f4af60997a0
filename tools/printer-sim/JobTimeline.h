// The driver's part of a scenario ([*job]): from given times since the simulator started, the
// job state the driver writes to its exchange file, on the same clock as the status periods.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

namespace printersim {

class JobTimeline {
  public:
    // What a period writes when it starts; a key left empty is not written.
    struct Period {
        std::chrono::milliseconds from{0};
        std::optional<bool> printing;  // DRVSPA Printing
        std::optional<bool> sending;   // DRVMSG msgSending

        bool Empty() const { return !printing && !sending; }
        bool operator==(const Period&) const = default;
    };

    // The first period starts at 0.
    JobTimeline() : m_periods(1) {}

    // Starts a later period; the caller checks that `from` grows.
    void StartPeriod(std::chrono::milliseconds from) { m_periods.push_back(Period{from, {}, {}}); }
    Period& Current() { return m_periods.back(); }
    const std::vector<Period>& Periods() const { return m_periods; }

  private:
    std::vector<Period> m_periods;
};

}  // namespace printersim
