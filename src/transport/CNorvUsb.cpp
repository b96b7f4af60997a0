/*
 * Runs one command/answer exchange with the printer over the Channel the build supplies, and turns
 * the answer text into the fixed table of result records that the status tests read. Transact
 * opens the channel, sends the command for the given number of passes and hands each answer to
 * ParseAnswer, which empties the table and refills it from every line ending in a code marker;
 * CheckResult and HasUnreachableCode then judge that table. The reachable flag m_bPresent is
 * shared with the channel, which reads and sets it through the PrinterPresence calls, so either
 * side may clear it during an exchange.
 */
#include "transport/CNorvUsb.h"

#include <algorithm>
#include <cstring>

#include "platform/IniText.h"
#include "platform/ProfileStore.h"
#include "platform/Trace.h"
#include "transport/TransportKeys.h"

namespace transport {
namespace {

constexpr int kMarkerLength = 5;  // "CODE="
constexpr int kCodeLength = 5;

// Code families whose last two digits carry no meaning to the monitor.
bool NormalisesFamily(const char* code, Build build) {
    // Only the first three characters are compared, so "41234" matches "412"; the network build
    // skips "411", leaving those codes as sent.
    static constexpr const char* kFamilies[] = {"112", "113", "114", "410", "411",
                                                "412", "413", "414", "419"};
    for (const char* family : kFamilies) {
        if (build == Build::Network && std::strcmp(family, "411") == 0) continue;
        if (std::memcmp(code, family, 3) == 0) return true;
    }
    return false;
}

// atoi on the five code characters: leading blanks and a sign, digits up to the first other.
std::int32_t CodeValue(const char* code) {
    // Example: " -12x" skips the blank, takes the minus, reads 1 and 2 and stops at 'x', giving
    // -12; five characters with no digit give 0.
    int i = 0;
    while (i < kCodeLength && (code[i] == ' ' || code[i] == '\t')) ++i;
    bool negative = false;
    if (i < kCodeLength && (code[i] == '+' || code[i] == '-')) negative = code[i++] == '-';
    std::int32_t value = 0;
    for (; i < kCodeLength && code[i] >= '0' && code[i] <= '9'; ++i)
        value = value * 10 + (code[i] - '0');
    return negative ? -value : value;
}

bool IsItemBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimItem(std::string_view s) {
    while (!s.empty() && IsItemBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsItemBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The text area: the line's first item (cut to 15) and its last item (cut to 31).
void FillText(ResultRecord& record, std::string_view line) {
    // Empty or blank-only items are skipped, so "A;;B; C ;" gives first "A" and last "C"; a line
    // with a single item puts it in both texts.
    std::string_view first;
    std::string_view last;
    while (!line.empty()) {
        const std::size_t semi = line.find(';');
        const std::string_view item = TrimItem(line.substr(0, semi));
        if (!item.empty()) {
            if (first.empty()) first = item;
            last = item;
        }
        if (semi == std::string_view::npos) break;
        line.remove_prefix(semi + 1);
    }
    first = platform::CutCp936(first, ResultRecord::kFirstTextLength);
    last = platform::CutCp936(last, ResultRecord::kSecondTextLength);
    // ParseAnswer zeroed the record beforehand, so the bytes after each copied text stay NUL and
    // end it.
    std::copy(first.begin(), first.end(), record.szText.begin() + ResultRecord::kFirstText);
    std::copy(last.begin(), last.end(), record.szText.begin() + ResultRecord::kSecondText);
}

// Builds the trace fragment from the table, e.g. "codes":[10209,1] for two records.
std::string CodesJson(const CNorvUsb& t) {
    std::string json = "\"codes\":[";
    for (int i = 0; i < t.m_nResults; ++i) {
        if (i) json += ',';
        json += std::to_string(t.m_Results[static_cast<std::size_t>(i)].nCode);
    }
    return json + "]";
}

}  // namespace

CNorvUsb::CNorvUsb(Build build, Channel& channel, const platform::ProfileStore& profile,
                   std::string smdFile, const platform::Trace& trace)
    : m_build(build),
      m_channel(channel),
      m_profile(profile),
      m_smdFile(std::move(smdFile)),
      m_trace(trace) {
    // The channel's presence calls go through the pointer set here, so this must happen before any
    // channel operation runs.
    m_channel.Attach(*this);
}

void CNorvUsb::MarkReading(bool reading) const {
    m_profile.WriteString(m_smdFile, kDrvMsg, kStmReadData, reading ? "1" : "0");
}

int CNorvUsb::Transact(const char* command, int passes) {
    // An unreachable printer is not contacted at all, and the table keeps what the last exchange
    // left in it.
    if (m_bPresent == 0) return 0;
    const std::size_t length = std::strlen(command);
    MarkReading(true);
    if (m_channel.OpenChannel() == 0) {
        m_bPresent = 0;
        MarkReading(false);
        return 0;
    }
    m_nResults = 0;
    int passResult = 0;
    // Every pass reparses into an emptied table, so only the last answer survives; a failed send
    // clears the flag but later passes still run, and the result is that of the last pass.
    for (int pass = 0; pass < passes; ++pass) {
        const bool sent = m_channel.WriteChannel(command, length, 3) != 0;
        if (m_trace.Enabled()) {
            m_trace.Event("send", {{"command", std::string_view(command, length)}, {"ok", sent}});
        }
        if (sent) {
            const int answerLength = m_channel.ReadChannel(m_szAnswer.data(), m_szAnswer.size());
            passResult = answerLength != 0 ? 1 : 0;
            ParseAnswer(m_szAnswer.data(), answerLength);
            if (m_trace.Enabled()) m_trace.EventRaw("answer", CodesJson(*this));
        } else {
            passResult = 0;
            m_bPresent = 0;
        }
    }
    m_channel.CloseChannel();
    MarkReading(false);
    // With an empty table the exchange counts as failed even when bytes were read.
    return m_nResults == 0 ? 0 : passResult;
}

void CNorvUsb::ParseAnswer(const char* answer, int length) {
    m_Results.fill(ResultRecord{});
    m_nResults = 0;
    if (length <= 0) return;
    const std::string_view text(answer, static_cast<std::size_t>(length));
    std::size_t lineStart = 0;  // the byte after the previous result line
    // A result line ends "CODE=", five code characters, CR LF, so at the LF at j the marker starts
    // at j-11 and the code at j-6; starting j at 11 keeps j-11 in range. Example: "Status=TonerLow
    // CODE=10209\r\n" has its LF at 27, marker at 16 and code at 21, giving code 10209 and text
    // "Status=TonerLow".
    for (std::size_t j = 11; j < text.size(); ++j) {
        if (text[j] != '\n' || text[j - 1] != '\r' ||
            text.compare(j - 11, kMarkerLength, "CODE=") != 0) {
            continue;
        }
        // Result lines beyond MAX_RESULTS (30) are dropped.
        if (m_nResults >= MAX_RESULTS) break;
        char code[kCodeLength];
        std::memcpy(code, text.data() + j - 6, kCodeLength);
        if (NormalisesFamily(code, m_build)) {
            // A normalised code ends in 01: "11234" is read as 11201.
            code[3] = '0';
            code[4] = '1';
        }
        ResultRecord& record = m_Results[static_cast<std::size_t>(m_nResults)];
        record.nCode = CodeValue(code);
        // The line's text: from its own line start (never before the previous result line)
        // up to the marker.
        const std::size_t markerAt = j - 11;
        // A marker inside the previous line's code characters has no text of its own.
        std::string_view before =
            text.substr(lineStart, markerAt > lineStart ? markerAt - lineStart : 0);
        const std::size_t lastBreak = before.find_last_of("\r\n");
        // Only the part after the last CR or LF is the line's own text, so earlier lines without a
        // marker are left out.
        if (lastBreak != std::string_view::npos) before.remove_prefix(lastBreak + 1);
        FillText(record, before);
        ++m_nResults;
        lineStart = j + 1;
    }
}

bool CNorvUsb::HasCode(std::initializer_list<int> codes) const {
    for (int i = 0; i < m_nResults; ++i) {
        for (const int code : codes) {
            if (m_Results[static_cast<std::size_t>(i)].nCode == code) return true;
        }
    }
    return false;
}

int CNorvUsb::HasUnreachableCode() const {
    for (int i = 0; i < m_nResults; ++i) {
        const std::int32_t c = m_Results[static_cast<std::size_t>(i)].nCode;
        if (c == 3030 || (c >= 3039 && c <= 3064) || (c >= 3071 && c <= 3074) || c == 3171 ||
            c == 3172 || c == 4000) {
            return 1;
        }
    }
    return 0;
}

int CNorvUsb::CheckResult(int commandIndex) {
    // An empty table or any unreachable code clears the reachable flag, whatever the command.
    if (m_nResults < 1 || HasUnreachableCode()) {
        m_bPresent = 0;
        return 0;
    }
    // The index is taken modulo 256, so 279 is handled as 23.
    switch (static_cast<std::uint8_t>(commandIndex)) {
        case 23:
            return HasCode({20, 21}) ? 1 : 0;
        case 46:
        case 48:
            return HasCode({1, 3, 4, 5}) ? 1 : 0;
        case 47:
            return HasCode({2}) ? 1 : 0;
        case 49:
            // The first status record decides; 1001 means not ready.
            for (int i = 0; i < m_nResults; ++i) {
                const std::int32_t c = m_Results[static_cast<std::size_t>(i)].nCode;
                if (c == 1 || c == 3 || c == 4 || c == 5 || c == 19) return 1;
                if (c == 1001) return 0;
            }
            return 0;
        default:
            return 0;
    }
}

int CNorvUsb::CheckStatusByDatagram() {
    static constexpr char kGetStatus[] = "GetStatus;";
    if (m_bPresent == 0) return 0;
    // Unlike Transact this sends once, with no open or close of the channel around it.
    const bool sent = m_channel.WriteChannel(kGetStatus, sizeof kGetStatus - 1, 3) != 0;
    if (m_trace.Enabled()) m_trace.Event("send", {{"command", kGetStatus}, {"ok", sent}});
    if (!sent) return 0;
    const int length = m_channel.ReadChannel(m_szAnswer.data(), m_szAnswer.size());
    MarkReading(false);
    // A zero-length answer still empties the table, since ParseAnswer clears it before looking at
    // the length.
    ParseAnswer(m_szAnswer.data(), length);
    if (m_trace.Enabled()) m_trace.EventRaw("answer", CodesJson(*this));
    return length != 0 ? 1 : 0;
}

}  // namespace transport
