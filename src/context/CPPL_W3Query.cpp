// The printer information query: "INI" and "DRV" ask the printer for versions, settings,
// counters and levels and leave the answers in DRVGET and DRVSET.
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "context/CPPL_W3.h"
#include "context/CommandTable.h"
#include "context/KeyCatalogue.h"
#include "context/KeyTables.h"
#include "platform/IniText.h"
#include "platform/ProfileStore.h"
#include "platform/StopRequest.h"
#include "transport/CNorvUsb.h"

namespace context {
namespace {

// Printer-data key indexes.
enum DataKey : int {
    kSleepMode = 1,
    kCassettePaper = 2,
    kTonerOutError = 3,
    kFeedOffset = 5,
    kScanOffset = 6,
    kInstalledMemory = 9,
    kTotalPages = 10,
    kJamCounts = 11,
    kGenuineTonerCount = 12,
    kNonGenuineTonerCount = 13,
    kTonerRemain = 14,
    kTonerPartNumber = 15,
    kOPCRemain = 16,
    kOPCPartNumber = 17,
    kRunPaperSource = 18,
    kRunPaperSize = 19,
    kCommMode = 20,
    kUsbID = 21,
    kHostName = 22,
    kAvailableMemory = 23,
    kGenuineToner = 24,
    kModelID = 25,
    kConFWDate = 26,
    kEngFWVer = 27,
    kFWVersion = 41,
    kOPLVersion = 42,
};

// Result codes whose value goes to DRVGET as it came.
struct PlainCode {
    std::int32_t code;
    int key;
};
constexpr std::array<PlainCode, 18> kPlainCodes = {{
    {205, kInstalledMemory},
    {206, kAvailableMemory},
    {300, kTonerRemain},
    {301, kTonerPartNumber},
    {400, kTotalPages},
    {401, kJamCounts},
    {402, kGenuineTonerCount},
    {403, kNonGenuineTonerCount},
    {404, kGenuineToner},
    {500, kOPCRemain},
    {501, kOPCPartNumber},
    {600, kRunPaperSource},
    {601, kRunPaperSize},
    {602, kHostName},
    {700, kUsbID},
    {702, kModelID},
    {703, kConFWDate},
    {704, kEngFWVer},
}};

constexpr std::array<int, 6> kQuerySequence = {kCmdVersion,    kCmdFeatures,  kCmdSerFeatures,
                                               kCmdCsicValues, kCmdOpcValues, kCmdUsbInfo};

// The value of a text: what follows its last "=", empty without one.
std::string_view ValueOf(const char* text) {
    const std::string_view t(text);
    const std::size_t eq = t.rfind('=');
    return eq == std::string_view::npos ? std::string_view() : t.substr(eq + 1);
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
bool StartsWithLetter(std::string_view value, char lower) {
    return !value.empty() && Lower(value[0]) == lower;
}

const char* SleepIndex(std::int16_t minutes) {
    switch (minutes) {
        case 0:
            return "0";
        case 15:
            return "2";
        case 30:
            return "3";
        case 60:
            return "4";
        case 120:
            return "5";
        case 180:
            return "6";
        case 240:
            return "7";
        default:
            return "1";
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A feed or scan offset in tenths. The printer's form is four characters: a sign, a digit,
// any character and a digit ("-1.5" is -15). Anything else is read as an optional sign,
// digits and an optional decimal point with digits, in tenths ("2" is 20, "+0.25" is 2);
// a value of neither form, or one beyond 16 bits, leaves the setting as it was.
std::optional<std::int16_t> ParseOffset(std::string_view v) {
    if (v.size() == 4 && (v[0] == '+' || v[0] == '-') && IsDigit(v[1]) && IsDigit(v[3])) {
        const int tenths = 10 * (v[1] - '0') + (v[3] - '0');
        return static_cast<std::int16_t>(v[0] == '-' ? -tenths : tenths);
    }
    std::size_t i = 0;
    const bool negative = !v.empty() && v[0] == '-';
    if (!v.empty() && (v[0] == '+' || v[0] == '-')) ++i;
    long whole = 0;
    const std::size_t digitsAt = i;
    for (; i < v.size() && IsDigit(v[i]); ++i) {
        whole = whole * 10 + (v[i] - '0');
        if (whole > 32767) return std::nullopt;
    }
    if (i == digitsAt) return std::nullopt;
    long tenths = whole * 10;
    if (i < v.size() && v[i] == '.') {
        ++i;
        if (i == v.size() || !IsDigit(v[i])) return std::nullopt;
        tenths += v[i] - '0';
        while (i < v.size() && IsDigit(v[i])) ++i;
    }
    if (i != v.size() || tenths > 32767) return std::nullopt;
    return static_cast<std::int16_t>(negative ? -tenths : tenths);
}

// A value read as a decimal integer: leading blanks, one sign, digits up to the first other
// character; no digits give 0.
int NumberOf(std::string_view value) {
    std::size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
    int number = 0;
    for (; i < value.size() && IsDigit(value[i]); ++i) {
        number = static_cast<int>(static_cast<unsigned>(number) * 10u +
                                  static_cast<unsigned>(value[i] - '0'));
    }
    return negative ? -number : number;
}

}  // namespace

int CPPL_W3::NumberAfter(std::string_view text, char separator) {
    const std::size_t at = text.rfind(separator);
    return at == std::string_view::npos ? 0 : NumberOf(text.substr(at + 1));
}

void CPPL_W3::WriteData(std::string_view section, int keyIndex, std::string_view value) const {
    m_platform.profile.WriteString(m_szSmdFile, section,
                                   kPrinterDataKeys[static_cast<std::size_t>(keyIndex)], value);
}

int CPPL_W3::RunDrvQuery() {
    for (const int command : kQuerySequence) {
        if (m_platform.stop.Requested()) return 0;
        const int ok = command == kCmdVersion ? QueryVersion()
                                              : QueryAndDecode(static_cast<std::int16_t>(command));
        if (ok == 0) return 0;
    }
    return 1;
}

int CPPL_W3::RunIniQuery() {
    if (RunDrvQuery() == 0) return 0;
    return WaitForStatus(1, true);
}

int CPPL_W3::QueryVersion() {
    SetCommand(kCommandTable[kCmdVersion]);
    const int result = m_transport.Transact(m_szCommand.data(), 3);
    if (result == 0) return 0;
    const transport::ResultRecord& first = m_transport.m_Results[0];
    WriteData(kDrvGet, kFWVersion, ValueOf(first.FirstText()));
    WriteData(kDrvGet, kOPLVersion, platform::CutCp936(ValueOf(first.SecondText()), 3));
    return result;
}

int CPPL_W3::QueryAndDecode(std::int16_t commandIndex) {
    if (commandIndex < 0 || commandIndex >= static_cast<int>(kCommandTable.size())) return 0;
    SetCommand(kCommandTable[static_cast<std::size_t>(commandIndex)]);
    const int result = m_transport.Transact(m_szCommand.data(), 3);
    // The records are decoded even when the exchange failed; a failed drain read ends it.
    for (int i = 0; i < m_transport.m_nResults; ++i) {
        const transport::ResultRecord& record = m_transport.m_Results[static_cast<std::size_t>(i)];
        if (!DecodeRecord(record.nCode, ValueOf(record.SecondText()))) break;
    }
    return result;
}

bool CPPL_W3::DecodeRecord(std::int32_t code, std::string_view value) {
    switch (code) {
        case 200:
            WriteData(kDrvGet, kSleepMode, value);
            m_nSleepTime =
                StartsWithLetter(value, 'o') ? 0 : static_cast<std::int16_t>(NumberOf(value));
            WriteData(kDrvSet, kSleepMode, SleepIndex(m_nSleepTime));
            return true;
        case 201:
            WriteData(kDrvGet, kCassettePaper, value);
            if (StartsWithLetter(value, 'a')) m_nCassette = 0;
            if (StartsWithLetter(value, 'l')) m_nCassette = 1;
            WriteData(kDrvSet, kCassettePaper, m_nCassette == 1 ? "1" : "0");
            return true;
        case 202:
            WriteData(kDrvGet, kTonerOutError, value);
            if (StartsWithLetter(value, 's')) m_nTonerOut = 1;
            if (StartsWithLetter(value, 'c')) m_nTonerOut = 0;
            WriteData(kDrvSet, kTonerOutError, m_nTonerOut == 1 ? "1" : "0");
            return true;
        case 203:
        case 204: {
            const bool feed = code == 203;
            std::int16_t& offset = feed ? m_nFeedOffset : m_nScanOffset;
            WriteData(kDrvGet, feed ? kFeedOffset : kScanOffset, value);
            if (const auto parsed = ParseOffset(value)) offset = *parsed;
            WriteData(kDrvSet, feed ? kFeedOffset : kScanOffset, std::to_string(offset));
            return true;
        }
        case 701:
            WriteData(kDrvGet, kCommMode, StartsWithLetter(value, 'h') ? "1" : "0");
            return true;
        default:
            break;
    }
    for (const PlainCode& plain : kPlainCodes) {
        if (plain.code == code) {
            WriteData(kDrvGet, plain.key, value);
            return true;
        }
    }
    // An unrecognised code: the printer follows it with a block of its own, read and dropped.
    m_platform.profile.WriteString(m_szSmdFile, kDrvMsg, kStmReadData, "1");
    const bool goOn = m_transport.GetChannel().DrainRead();
    m_platform.profile.WriteString(m_szSmdFile, kDrvMsg, kStmReadData, "0");
    return goOn;
}

}  // namespace context
