// A scenario text that cannot be read, with the line at fault.
#pragma once

#include <stdexcept>
#include <string>

namespace printersim {

class ScenarioError : public std::runtime_error {
  public:
    ScenarioError(int line, const std::string& message)
        : std::runtime_error("line " + std::to_string(line) + ": " + message), m_line(line) {}

    int line() const { return m_line; }

  private:
    int m_line;
};

}  // namespace printersim
