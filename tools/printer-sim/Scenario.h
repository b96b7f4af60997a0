// The rules of a scenario and which rule answers a command.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "printer-sim/JobTimeline.h"
#include "printer-sim/Rule.h"

namespace printersim {

// Rules that are not tied to one command text.
enum class RuleKind { Default, Settings, Status, Isolator };
inline constexpr std::size_t kKindCount = 4;

// The request the monitor writes to the isolator over USB.
inline constexpr std::string_view kIsolatorRequest = "\x1BISOLATOR-AUTH?\r";

class Scenario {
  public:
    void SetCommand(std::string command, Rule rule);
    void SetKindRule(RuleKind which, Rule rule);
    bool HasCommand(std::string_view command) const;
    bool HasKindRule(RuleKind which) const;

    // The monitor sends each query this many times in a row and reads the extra blocks of
    // an answer only after the last: they go out with every passes-th repetition.
    void SetPasses(int passes) { m_passes = passes; }
    int Passes() const { return m_passes.value_or(kDefaultPasses); }

    // The driver's job state over time ([*job]); nothing when the scenario has none.
    void SetJob(JobTimeline job) { m_job = std::move(job); }
    const std::optional<JobTimeline>& Job() const { return m_job; }

    // Every rule of `other` replaces the one of the same name here.
    void Override(const Scenario& other);

    // The rule for a command: the isolator (over USB), the exact command, the status rule,
    // the settings rule, the default rule, in that order. nullptr means silence.
    const Rule* Find(std::string_view command, bool usb) const;

  private:
    static bool IsStatusCommand(std::string_view command);
    const Rule* KindRule(RuleKind which) const;

    std::map<std::string, Rule, std::less<>> m_commands;
    std::array<std::optional<Rule>, kKindCount> m_kindRules;
    static constexpr int kDefaultPasses = 3;
    std::optional<int> m_passes;
    std::optional<JobTimeline> m_job;
};

}  // namespace printersim
