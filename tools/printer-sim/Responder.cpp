#include "printer-sim/Responder.h"

namespace printersim {

Answer Responder::Respond(std::string_view command, bool usb, std::chrono::milliseconds elapsed) {
    const Rule* rule = m_scenario.Find(command, usb);
    if (rule == nullptr) return {};
    const Script& script = rule->Select(elapsed);
    const Answer* answer = script.At(m_positions[&script]++);
    return answer ? *answer : Answer{};
}

}  // namespace printersim
