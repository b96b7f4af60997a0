// A sequence of answers that advances with each request.
#pragma once

#include <cstddef>
#include <vector>

#include "printer-sim/Answer.h"

namespace printersim {

enum class AfterLast { Repeat, Cycle, Silence };

class Script {
  public:
    void Add(Answer answer) { m_answers.push_back(std::move(answer)); }
    void SetAfterLast(AfterLast policy) { m_afterLast = policy; }
    bool Empty() const { return m_answers.empty(); }
    Answer& Last() { return m_answers.back(); }

    // The answer to the request with this zero-based number; nullptr means silence.
    const Answer* At(std::size_t request) const;

  private:
    std::vector<Answer> m_answers;
    AfterLast m_afterLast = AfterLast::Repeat;
};

}  // namespace printersim
