/*
 * Stores a scenario's rules by command text and by kind, and picks the rule for each incoming
 * command. Override lays one scenario over another: passes, the job and every rule set in the
 * other scenario replace this one's, and rules the other lacks are kept.
 */
#include "printer-sim/Scenario.h"

namespace printersim {

void Scenario::SetCommand(std::string command, Rule rule) {
    m_commands.insert_or_assign(std::move(command), std::move(rule));
}

void Scenario::SetKindRule(RuleKind which, Rule rule) {
    m_kindRules[static_cast<std::size_t>(which)] = std::move(rule);
}

bool Scenario::HasCommand(std::string_view command) const {
    return m_commands.find(command) != m_commands.end();
}

bool Scenario::HasKindRule(RuleKind which) const {
    return m_kindRules[static_cast<std::size_t>(which)].has_value();
}

void Scenario::Override(const Scenario& other) {
    if (other.m_passes) m_passes = other.m_passes;
    if (other.m_job) m_job = other.m_job;
    for (const auto& [command, rule] : other.m_commands) m_commands.insert_or_assign(command, rule);
    for (std::size_t i = 0; i < kKindCount; ++i) {
        if (other.m_kindRules[i]) m_kindRules[i] = other.m_kindRules[i];
    }
}

const Rule* Scenario::Find(std::string_view command, bool usb) const {
    // The isolator rule wins only for this request over USB; the same text over UDP falls through
    // to the exact and kind lookups.
    if (usb && command == kIsolatorRequest && HasKindRule(RuleKind::Isolator)) {
        return KindRule(RuleKind::Isolator);
    }
    if (const auto it = m_commands.find(command); it != m_commands.end()) return &it->second;
    if (IsStatusCommand(command) && HasKindRule(RuleKind::Status))
        return KindRule(RuleKind::Status);
    // Status commands are tested first, so 'GetStatus;' takes the status rule even though it ends
    // in ';'.
    if (command.ends_with(';') && HasKindRule(RuleKind::Settings)) {
        return KindRule(RuleKind::Settings);
    }
    // Returns nullptr when no default rule is set, which means silence.
    return KindRule(RuleKind::Default);
}

bool Scenario::IsStatusCommand(std::string_view command) {
    return command == "Status?" || command == "CheckStatus?" || command == "GetStatus;";
}

const Rule* Scenario::KindRule(RuleKind which) const {
    const auto& rule = m_kindRules[static_cast<std::size_t>(which)];
    return rule ? &*rule : nullptr;
}

}  // namespace printersim
