// Chooses the answer to each command from a scenario, keeping each sequence's position.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "printer-sim/Answer.h"
#include "printer-sim/Scenario.h"

namespace printersim {

class Responder {
  public:
    explicit Responder(Scenario scenario) : m_scenario(std::move(scenario)) {}
    // Positions point into the scenario, so it must stay where it is.
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    // The answer to a command received `elapsed` after the start; no blocks means silence.
    // Blocks after the first go out only with every passes-th repetition of a command.
    Answer Respond(std::string_view command, bool usb, std::chrono::milliseconds elapsed);

    const Scenario& scenario() const { return m_scenario; }

  private:
    Scenario m_scenario;
    std::map<const Script*, std::size_t> m_positions;
    std::string m_lastCommand;
    bool m_lastUsb = false;
    int m_repeats = 0;
};

}  // namespace printersim
