/*
 * Holds a rule's periods in order of start, and Select keeps the last one whose start has passed;
 * for example, periods at 0, 5000 and 9000 ms give the second at 7000 ms.
 */
#include "printer-sim/Rule.h"

namespace printersim {

Rule::Rule() {
    m_periods.push_back({std::chrono::milliseconds(0), Script()});
}

void Rule::StartPeriod(std::chrono::milliseconds from) {
    m_periods.push_back({from, Script()});
}

const Script& Rule::Select(std::chrono::milliseconds elapsed) const {
    const Period* chosen = &m_periods.front();
    for (const Period& period : m_periods) {
        if (period.from <= elapsed) chosen = &period;
    }
    return chosen->script;
}

}  // namespace printersim
