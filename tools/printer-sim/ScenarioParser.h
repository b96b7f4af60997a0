// Reads the scenario text format described in docs/printer-sim.md.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "printer-sim/Scenario.h"

namespace printersim {

class ScenarioParser {
  public:
    // The scenario of a text, on top of the built-in one unless it says "base = none".
    // Throws ScenarioError naming the line at fault.
    static Scenario Parse(std::string_view text);

    // The built-in scenario alone.
    static Scenario Default();

  private:
    ScenarioParser() = default;
    Scenario Run(std::string_view text);
    void ReadLine(std::string_view line);
    void OpenSection(std::string_view header);
    void CloseSection();
    void ReadGlobal(std::string_view key, std::string_view value);
    void ReadKey(std::string_view key, std::string_view value);
    void ReadJobKey(std::string_view key, std::string_view value);
    void StartPeriod(std::string_view value);
    Answer& CurrentAnswer(std::string_view key);
    Answer& CurrentReply(std::string_view key);
    std::string Decode(std::string_view value) const;
    std::chrono::milliseconds Duration(std::string_view value) const;
    [[noreturn]] void Fail(const std::string& message) const;

    Scenario m_scenario;
    bool m_onDefault = true;
    int m_line = 0;
    std::optional<Rule> m_rule;
    std::optional<JobTimeline> m_job;  // while in [*job], which holds no answers
    std::string m_sectionName;
    std::map<std::string, int, std::less<>> m_sectionLines;
};

}  // namespace printersim
