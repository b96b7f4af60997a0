// Plays the driver's job state: at the start of each [*job] period it writes the period's
// keys into the job file through the suite's own profile calls, as the driver would.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "platform/Diagnostics.h"
#include "platform/ProfileStore.h"
#include "printer-sim/JobTimeline.h"

namespace printersim {

class JobWriter {
  public:
    using Clock = std::chrono::steady_clock;

    // Periods start at `start` plus their `from`. verbose: each change on standard error.
    JobWriter(JobTimeline timeline, std::string file, Clock::time_point start, bool verbose);
    // The store points at the diagnostics member.
    JobWriter(const JobWriter&) = delete;
    JobWriter& operator=(const JobWriter&) = delete;

    // Writes every period that has started by `now` and was not written yet, in order.
    void Advance(Clock::time_point now);

    // How long until the next period starts; nothing when all are written.
    std::optional<std::chrono::milliseconds> Wait(Clock::time_point now) const;

  private:
    void Write(const JobTimeline::Period& period, Clock::time_point now);

    JobTimeline m_timeline;
    std::string m_file;
    Clock::time_point m_start;
    bool m_verbose;
    std::size_t m_next = 0;
    platform::Diagnostics m_diagnostics;  // a refused write is said once, not every period
    platform::ProfileStore m_store;
};

}  // namespace printersim
