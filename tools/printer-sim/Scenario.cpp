#include "printer-sim/Scenario.h"

namespace printersim {

void Scenario::SetCommand(std::string command, Rule rule) {
    m_commands.insert_or_assign(std::move(command), std::move(rule));
}

void Scenario::SetSpecial(Special which, Rule rule) {
    m_specials[static_cast<std::size_t>(which)] = std::move(rule);
}

bool Scenario::HasCommand(std::string_view command) const {
    return m_commands.find(command) != m_commands.end();
}

bool Scenario::HasSpecial(Special which) const {
    return m_specials[static_cast<std::size_t>(which)].has_value();
}

void Scenario::Override(const Scenario& other) {
    for (const auto& [command, rule] : other.m_commands) m_commands.insert_or_assign(command, rule);
    for (std::size_t i = 0; i < kSpecialCount; ++i) {
        if (other.m_specials[i]) m_specials[i] = other.m_specials[i];
    }
}

const Rule* Scenario::Find(std::string_view command, bool usb) const {
    if (usb && command == kIsolatorRequest && HasSpecial(Special::Isolator)) {
        return SpecialRule(Special::Isolator);
    }
    if (const auto it = m_commands.find(command); it != m_commands.end()) return &it->second;
    if (IsStatusCommand(command) && HasSpecial(Special::Status))
        return SpecialRule(Special::Status);
    if (command.ends_with(';') && HasSpecial(Special::Settings)) {
        return SpecialRule(Special::Settings);
    }
    return SpecialRule(Special::Default);
}

bool Scenario::IsStatusCommand(std::string_view command) {
    return command == "Status?" || command == "CheckStatus?" || command == "GetStatus;";
}

const Rule* Scenario::SpecialRule(Special which) const {
    const auto& rule = m_specials[static_cast<std::size_t>(which)];
    return rule ? &*rule : nullptr;
}

}  // namespace printersim
