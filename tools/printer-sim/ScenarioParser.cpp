/*
 * Reads scenario text line by line into a Scenario. A section header closes the previous section
 * and opens either a rule or the job timeline, and each key line goes to the open job, the open
 * rule, or to the global keys when no section is open. Parse then lays the result over the
 * built-in default scenario when the text asks for that base. Each error throws ScenarioError,
 * through Fail, with the number of the line being read.
 */
#include "printer-sim/ScenarioParser.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "printer-sim/DefaultScenario.h"
#include "printer-sim/Escapes.h"
#include "printer-sim/ScenarioError.h"

namespace printersim {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kJobSection = "*job";

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    // For example, '  a b\t' gives 'a b', and an all-blank line gives an empty view.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Lowercases ASCII letters only, with no locale, so keys and section names match
        // regardless of case.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::optional<RuleKind> KindNamed(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, RuleKind>, kKindCount> kNames{{
        {"default", RuleKind::Default},
        {"settings", RuleKind::Settings},
        {"status", RuleKind::Status},
        {"isolator", RuleKind::Isolator},
    }};
    for (const auto& [text, which] : kNames) {
        // The name is lowercased before comparing, so [*Status] and [*STATUS] both name the status
        // rule.
        if (Lower(name) == text) return which;
    }
    return std::nullopt;
}

std::optional<AfterLast> AfterLastNamed(std::string_view name) {
    if (name == "repeat") return AfterLast::Repeat;
    if (name == "cycle") return AfterLast::Cycle;
    if (name == "silence") return AfterLast::Silence;
    return std::nullopt;
}

}  // namespace

Scenario ScenarioParser::Parse(std::string_view text) {
    ScenarioParser parser;
    Scenario own = parser.Run(text);
    // When m_onDefault is false the text stands alone; otherwise every section and global key set
    // in the text replaces the default's, and the rest of the default stays.
    if (!parser.m_onDefault) return own;
    Scenario result = Default();
    result.Override(own);
    return result;
}

Scenario ScenarioParser::Default() {
    // The built-in text says "base = none", so this never recurses.
    return ScenarioParser().Run(DefaultScenarioText());
}

Scenario ScenarioParser::Run(std::string_view text) {
    while (!text.empty()) {
        ++m_line;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Text without a final newline still reads its last line, and a trailing newline does not
        // produce an extra empty line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Drops the carriage return of CRLF files before the line is trimmed.
        if (line.ends_with('\r')) line.remove_suffix(1);
        ReadLine(Trim(line));
    }
    // No header follows the last section to close it, so it is stored here.
    CloseSection();
    return std::move(m_scenario);
}

void ScenarioParser::ReadLine(std::string_view line) {
    if (line.empty() || line.front() == '#') return;
    if (line.front() == '[') return OpenSection(line);
    const std::size_t equals = line.find('=');
    const std::string key = Lower(Trim(line.substr(0, equals)));
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : Trim(line.substr(equals + 1));
    // Only the bare word silence may lack '='; since the key was lowercased, 'SILENCE' works too.
    if (equals == std::string_view::npos && key != "silence") {
        Fail("expected 'key = value', a [section] or the word silence");
    }
    // m_job and m_rule are never both set, because CloseSection resets both and OpenSection then
    // fills exactly one.
    if (m_job) return ReadJobKey(key, value);
    if (m_rule) return ReadKey(key, value);
    ReadGlobal(key, value);
}

void ScenarioParser::OpenSection(std::string_view header) {
    if (!header.ends_with(']')) Fail("a section header must end with ]");
    CloseSection();
    // inner drops the brackets and the blanks around the name, so '[ Status? ]' gives 'Status?'.
    const std::string_view inner = Trim(header.substr(1, header.size() - 2));
    if (inner.starts_with('*')) {
        m_sectionName = Lower(inner);
        if (m_sectionName != kJobSection && !KindNamed(inner.substr(1))) {
            Fail("unknown section [" + std::string(inner) +
                 "]; the starred ones are [*default], [*settings], [*status], [*isolator], "
                 "[*job]");
        }
    } else {
        // Command sections are keyed with a leading '=', and starred ones keep their '*', so a
        // command whose text begins with '*' cannot clash with a kind section; CloseSection strips
        // that first character again.
        m_sectionName = "=" + Decode(inner);
    }
    // A repeated section, compared after lowercasing or decoding, fails and names the line where
    // it first began.
    const auto [seen, fresh] = m_sectionLines.emplace(m_sectionName, m_line);
    if (!fresh) {
        Fail("section [" + std::string(inner) + "] already began at line " +
             std::to_string(seen->second));
    }
    if (m_sectionName == kJobSection) {
        m_job.emplace();
    } else {
        m_rule.emplace();
    }
}

void ScenarioParser::CloseSection() {
    if (m_job) {
        m_scenario.SetJob(std::move(*m_job));
        m_job.reset();
    }
    if (!m_rule) return;
    if (m_sectionName.starts_with('*')) {
        // KindNamed cannot fail here, because OpenSection already accepted this name.
        m_scenario.SetKindRule(*KindNamed(m_sectionName.substr(1)), std::move(*m_rule));
    } else {
        m_scenario.SetCommand(m_sectionName.substr(1), std::move(*m_rule));
    }
    m_rule.reset();
}

void ScenarioParser::ReadGlobal(std::string_view key, std::string_view value) {
    if (key == "passes") {
        int passes = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), passes);
        // The whole value must be a number, so '3' passes, while '3x', '0' and '101' fail.
        if (ec != std::errc() || end != value.data() + value.size() || passes < 1 || passes > 100) {
            Fail("passes must be a number from 1 to 100");
        }
        m_scenario.SetPasses(passes);
        return;
    }
    if (key != "base") Fail("'" + std::string(key) + "' must be inside a [section]");
    if (value == "default") {
        m_onDefault = true;
    } else if (value == "none") {
        m_onDefault = false;
    } else {
        Fail("base must be default or none");
    }
}

void ScenarioParser::ReadKey(std::string_view key, std::string_view value) {
    Script& script = m_rule->Current();
    if (key == "reply") {
        // Each reply starts a new answer in the current period's script, with the decoded value as
        // its only block.
        script.Add(Answer{{Decode(value)}, {}, {}});
    } else if (key == "silence") {
        if (!value.empty()) Fail("silence takes no value");
        script.Add(Answer{});
    } else if (key == "append") {
        // append extends the last block and block adds a new one; both need a reply, not silence,
        // as the last answer.
        CurrentReply(key).blocks.back() += Decode(value);
    } else if (key == "block") {
        CurrentReply(key).blocks.push_back(Decode(value));
    } else if (key == "delay") {
        CurrentAnswer(key).delay = Duration(value);
    } else if (key == "die-after") {
        std::size_t bytes = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), bytes);
        // The byte count must be a plain non-negative number such as '12'; a unit or a sign makes
        // it fail.
        if (ec != std::errc() || end != value.data() + value.size() || value.empty()) {
            Fail("die-after must be a number of bytes");
        }
        CurrentAnswer(key).dieAfter = bytes;
    } else if (key == "after-last") {
        const auto policy = AfterLastNamed(value);
        if (!policy) Fail("after-last must be repeat, cycle or silence");
        script.SetAfterLast(*policy);
    } else if (key == "from") {
        StartPeriod(value);
    } else {
        Fail("unknown key '" + std::string(key) +
             "'; expected reply, append, block, silence, delay, die-after, after-last or "
             "from");
    }
}

void ScenarioParser::ReadJobKey(std::string_view key, std::string_view value) {
    JobTimeline::Period& period = m_job->Current();
    if (key == "from") {
        const std::chrono::milliseconds from = Duration(value);
        // As in the answer sections, "from = 0" may name the first period.
        if (from.count() == 0 && period.from.count() == 0 && period.Empty()) return;
        if (from <= period.from) Fail("each 'from' must be later than the one before");
        m_job->StartPeriod(from);
        return;
    }
    if (key != "printing" && key != "sending") {
        Fail("unknown key '" + std::string(key) +
             "' in [*job]; expected from, printing or sending");
    }
    std::optional<bool>& slot = key == "printing" ? period.printing : period.sending;
    // A second value in one period is most likely a forgotten 'from'.
    if (slot) Fail("'" + std::string(key) + "' is already set in this period");
    // Only the exact texts 0 and 1 are accepted, so 'true' or '01' fail.
    if (value != "0" && value != "1") Fail(std::string(key) + " must be 0 or 1");
    slot = value == "1";
}

void ScenarioParser::StartPeriod(std::string_view value) {
    const std::chrono::milliseconds from = Duration(value);
    // "from = 0" may name the period every section begins with.
    if (from.count() == 0 && m_rule->LastStart().count() == 0 && m_rule->Current().Empty()) return;
    if (from <= m_rule->LastStart()) Fail("each 'from' must be later than the one before");
    m_rule->StartPeriod(from);
}

Answer& ScenarioParser::CurrentAnswer(std::string_view key) {
    Script& script = m_rule->Current();
    // delay, die-after, append and block attach to the last answer added, so in each period they
    // must follow a reply or silence.
    if (script.Empty()) Fail("'" + std::string(key) + "' needs a reply or silence before it");
    return script.Last();
}

Answer& ScenarioParser::CurrentReply(std::string_view key) {
    Answer& answer = CurrentAnswer(key);
    if (answer.blocks.empty()) Fail("'" + std::string(key) + "' cannot follow silence");
    return answer;
}

std::string ScenarioParser::Decode(std::string_view value) const {
    // Turns a decoding error into a ScenarioError that carries the current line.
    try {
        return DecodeEscapes(value);
    } catch (const std::invalid_argument& error) {
        Fail(error.what());
    }
}

std::chrono::milliseconds ScenarioParser::Duration(std::string_view value) const {
    std::int64_t number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    // end points just after the digits, so the rest is the unit; for example, '250 ms' gives 250
    // and 'ms'.
    const std::string_view unit = Trim(value.substr(static_cast<std::size_t>(end - value.data())));
    // A day is far beyond any test; the bound keeps the arithmetic safe.
    constexpr std::int64_t kMaxMs = 86'400'000;
    const std::int64_t scale = unit == "s" ? 1000 : 1;
    if (ec != std::errc() || number < 0 || (unit != "s" && unit != "ms" && !unit.empty()) ||
        number > kMaxMs / scale) {
        Fail("expected a time such as 250, 250ms or 5s (up to a day)");
    }
    return std::chrono::milliseconds(number * scale);
}

void ScenarioParser::Fail(const std::string& message) const {
    // Every parse error passes through here, so each message carries the line being read.
    throw ScenarioError(m_line, message);
}

}  // namespace printersim
