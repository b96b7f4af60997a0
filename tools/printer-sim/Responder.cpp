#include "printer-sim/Responder.h"

namespace printersim {

Answer Responder::Respond(std::string_view command, bool usb, std::chrono::milliseconds elapsed) {
    if (command == m_lastCommand && usb == m_lastUsb) {
        ++m_repeats;
    } else {
        m_lastCommand = command;
        m_lastUsb = usb;
        m_repeats = 1;
    }
    const Rule* rule = m_scenario.Find(command, usb);
    if (rule == nullptr) return {};
    const Script& script = rule->Select(elapsed);
    const Answer* answer = script.At(m_positions[&script]++);
    if (!answer) return {};
    Answer result = *answer;
    // Earlier repetitions are read as answers of their own, so their extra blocks would
    // be taken for the answers of the next ones.
    if (result.blocks.size() > 1 && m_repeats % m_scenario.Passes() != 0) result.blocks.resize(1);
    return result;
}

}  // namespace printersim
