// What one command gets over time: periods that start at a time since the simulator started,
// each with its own script.
#pragma once

#include <chrono>
#include <vector>

#include "printer-sim/Script.h"

namespace printersim {

class Rule {
  public:
    Rule();

    // Starts a later period; the caller checks that `from` grows.
    void StartPeriod(std::chrono::milliseconds from);
    std::chrono::milliseconds LastStart() const { return m_periods.back().from; }
    Script& Current() { return m_periods.back().script; }

    // The script of the period running at `elapsed`.
    const Script& Select(std::chrono::milliseconds elapsed) const;

  private:
    struct Period {
        std::chrono::milliseconds from;
        Script script;
    };
    std::vector<Period> m_periods;
};

}  // namespace printersim
