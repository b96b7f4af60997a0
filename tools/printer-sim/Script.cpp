/*
 * Maps a zero-based request number to an answer: in range, that entry; past the end, the policy
 * repeats the last, cycles, or gives silence.
 */
#include "printer-sim/Script.h"

namespace printersim {

const Answer* Script::At(std::size_t request) const {
    if (m_answers.empty()) return nullptr;
    if (request < m_answers.size()) return &m_answers[request];
    switch (m_afterLast) {
        case AfterLast::Repeat:
            return &m_answers.back();
        case AfterLast::Cycle:
            // Three answers: request 4 gets entry 1.
            return &m_answers[request % m_answers.size()];
        case AfterLast::Silence:
            return nullptr;
    }
    return nullptr;
}

}  // namespace printersim
