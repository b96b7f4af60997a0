// Chooses the answer to each command from a scenario, keeping each sequence's position.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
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
    Answer Respond(std::string_view command, bool usb, std::chrono::milliseconds elapsed);

  private:
    Scenario m_scenario;
    std::map<const Script*, std::size_t> m_positions;
};

}  // namespace printersim
