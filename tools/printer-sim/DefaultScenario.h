// The built-in scenario: the text of default.scenario, compiled in.
#pragma once

#include <string_view>

namespace printersim {

std::string_view DefaultScenarioText();

}  // namespace printersim
