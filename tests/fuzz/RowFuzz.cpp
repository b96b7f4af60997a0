// Fuzzes the status window's choice of a status-table row: from a record table given
// directly (SelectRow and its pop-up rule), or from a whole poll over exchange files and a
// scripted printer's answers (Poll: which source gives the code, the row, its presentation).
//
// Input, two flag bytes first:
//   byte 0: bit 0 network build; bit 1 alert window; bit 2 no port; bit 3 opened by the user;
//           bits 4-5 authentication state (0, 1, 255, 0); bit 6 link lost; bit 7 records given
//           directly instead of a poll
//   byte 1: bits 0-5 the row shown before (modulo 60); bit 6 printer reachable before the
//           poll; bit 7 the presence probe finds it
// Records given directly: a byte for the pending pop-up (bit 0) and the notification area
// (bit 1), a code for the last shown code, then up to 30 codes (see NextCode).
// A poll: NUL-separated parts, the SMD file, the printer list file, the answer of the first
// and of the second poll; a missing file part removes the file, a missing answer is a silent
// printer.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "context/KeyCatalogue.h"
#include "monitor/StatusTable.h"

namespace {

using fuzzsupport::Check;
using monitor::kStatusTable;
using transport::Build;

// The codes the driver posts that the window takes without asking the printer.
constexpr std::array<std::int32_t, 31> kDriverCodes = {
    8,    2008, 2010, 2012, 3000, 3016, 3026, 3038, 3063, 3064, 3065, 3066, 3068, 3069, 3071, 3072,
    3073, 3074, 3076, 3171, 3172, 4000, 4001, 5001, 5002, 5003, 6212, 6338, 6365, 6366, 6368};
constexpr std::array<std::int32_t, 12> kOddCodes = {
    0, 10000, 2006, 6206, -1, 99999, 44100, 1, 10002, -44113, INT32_MIN, INT32_MAX};

// The first row with the code, or nothing (10000 is row 0, the row of no code).
std::optional<int> RowOf(std::int32_t code) {
    for (int row = 0; row < monitor::kRowCount; ++row) {
        if (kStatusTable[static_cast<std::size_t>(row)].code == code) return row;
    }
    return std::nullopt;
}

const monitor::StatusRow& Row(int row) {
    return kStatusTable[static_cast<std::size_t>(row)];
}

bool Calls(const fuzzsupport::CountingView& view, std::size_t from, std::string_view call) {
    return std::find(view.calls.begin() + static_cast<std::ptrdiff_t>(from), view.calls.end(),
                     call) != view.calls.end();
}

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : m_at(data), m_end(data + size) {}
    bool Empty() const { return m_at == m_end; }
    std::uint8_t Byte() { return m_at == m_end ? 0 : *m_at++; }
    std::string_view Rest() const {
        return {reinterpret_cast<const char*>(m_at), static_cast<std::size_t>(m_end - m_at)};
    }

    // A table code most of the time, else a driver code, an odd one or four raw bytes.
    std::int32_t NextCode() {
        const std::uint8_t s = Byte();
        if (s < 120) return Row(s % monitor::kRowCount).code;
        if (s < 120 + kDriverCodes.size()) return kDriverCodes[s - 120];
        if (s != 255) return kOddCodes[s % kOddCodes.size()];
        std::uint32_t raw = 0;
        for (int i = 0; i < 4; ++i) raw = raw << 8 | Byte();
        return static_cast<std::int32_t>(raw);
    }

  private:
    const std::uint8_t* m_at;
    const std::uint8_t* m_end;
};

struct Flags {
    Build build;
    bool alert;
    bool noPort;
    bool userOpened;
    std::int32_t authState;
    bool linkLost;
    bool direct;
    int rowBefore;
    bool present;
    bool probe;

    Flags(std::uint8_t a, std::uint8_t b)
        : build(a & 1 ? Build::Network : Build::Usb),
          alert(a & 2),
          noPort(a & 4),
          userOpened(a & 8),
          authState(std::array<std::int32_t, 4>{0, 1, 255, 0}[(a >> 4) & 3]),
          linkLost(a & 64),
          direct(a & 128),
          rowBefore(b % 64 % monitor::kRowCount),
          present(b & 64),
          probe(b & 128) {}
};

// Both builds' roots, made once; the message file names every state by its key.
class Platforms {
  public:
    Platforms() {
        std::string messages = "[FW_MSG]\r\n";
        for (const std::string_view key : monitor::kMessageKeys) {
            messages += std::string(key) + "=" + std::string(key) + "\r\n";
            messages += std::string(key) + "c2=%s\r\n";
        }
        for (fuzzsupport::WindowPlatform* p : {&m_usb, &m_network}) {
            testsupport::WriteFile(p->context.m_szMessageFile, messages);
        }
    }
    fuzzsupport::WindowPlatform& For(Build build) {
        return build == Build::Usb ? m_usb : m_network;
    }

  private:
    fuzzsupport::WindowPlatform m_usb{Build::Usb};
    fuzzsupport::WindowPlatform m_network{Build::Network};
};

// The window as the flags make it, before its first poll.
void Prepare(fuzzsupport::Window& w, const Flags& f) {
    w.dialog.m_bAlert = f.alert ? 1 : 0;
    w.dialog.m_nPortNumber = f.noPort ? 0 : 1;
    w.dialog.m_bUserOpened = f.userOpened ? 1 : 0;
    w.dialog.m_nRow = static_cast<std::int16_t>(f.rowBefore);
    w.globals.g_nAuthState = f.authState;
    w.globals.g_bLinkLost = f.linkLost ? 1 : 0;
}

void ResetTransport(fuzzsupport::WindowPlatform& p, const Flags& f) {
    p.transport.m_bPresent = f.present ? 1 : 0;
    p.transport.m_nResults = 0;
    p.transport.m_Results.fill(transport::ResultRecord{});
    p.channel.written.clear();
    p.channel.answers.clear();
    p.channel.probe = f.probe ? 1 : 0;
}

// What one row selection did, to compare two runs of the same input.
struct Outcome {
    int row = 0;
    std::vector<std::string> calls;
    std::int32_t lastShown = 0;
    std::int32_t urgent = 0;
    std::string title;
    bool ended = false;
    bool operator==(const Outcome&) const = default;
};

Outcome OutcomeOf(const fuzzsupport::Window& w, int row) {
    return {row,
            w.view.calls,
            w.globals.g_nLastShownCode,
            w.globals.g_bUrgent,
            w.dialog.m_strTitle,
            w.dialog.Ended()};
}

// SelectRow on a record table given directly.
Outcome SelectDirect(fuzzsupport::WindowPlatform& p, const Flags& f, std::uint8_t state,
                     std::int32_t lastShown, const std::vector<std::int32_t>& codes) {
    ResetTransport(p, f);
    p.transport.m_nResults = static_cast<int>(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) p.transport.m_Results[i].nCode = codes[i];

    fuzzsupport::Window w(p);
    Prepare(w, f);
    w.dialog.m_bPopupPending = state & 1;
    w.view.trayAvailable = (state & 2) == 0;
    w.globals.g_nLastShownCode = lastShown;
    const int row = w.dialog.SelectRow();

    // The row: that of the last record's code when the table has it (10000 aside), else the
    // row shown before.
    Check(row >= 0 && row < monitor::kRowCount);
    const std::int32_t last = codes.empty() ? 0 : codes.back();
    const std::optional<int> lastRow = codes.empty() ? std::nullopt : RowOf(last);
    const bool matched = lastRow && *lastRow != 0;
    Check(row == (matched ? *lastRow : f.rowBefore));
    Check(w.globals.g_bUrgent == (matched && Row(*lastRow).category == monitor::kError ? 1 : 0));

    // The pop-up rule follows the code the row came from (record 0 when none matched).
    const std::int32_t code = matched ? last : p.transport.m_Results[0].nCode;
    const int codeRow = RowOf(code).value_or(0);
    const bool alarm = Row(codeRow).category != monitor::kNormal && code != monitor::kCodeCommError;
    const bool shown = Calls(w.view, 0, "show");
    if (f.alert || codeRow == 0) {
        Check(w.view.calls.empty() && w.globals.g_nLastShownCode == lastShown);
    } else {
        Check(w.globals.g_nLastShownCode == Row(codeRow).code);
        // An error or a warning pops up when it is new or still pending, at its corner.
        Check(shown == (alarm && ((state & 1) || lastShown != Row(codeRow).code)));
        if (shown) Check(Calls(w.view, 0, "move") && w.dialog.m_bPopupPending == 0);
        // Anything else hides the window unless the user opened it.
        const bool hidden = Calls(w.view, 0, "hide") || Calls(w.view, 0, "minimize");
        Check(hidden == (!alarm && !f.userOpened));
    }

    // Once popped up, the same table does not pop it up again.
    const std::size_t before = w.view.calls.size();
    Check(w.dialog.SelectRow() == row);
    Check(!Calls(w.view, before, "show"));
    w.view.calls.resize(before);
    return OutcomeOf(w, row);
}

std::vector<std::int32_t> DirectCodes(Input& in) {
    std::vector<std::int32_t> codes;
    while (!in.Empty() && codes.size() < transport::MAX_RESULTS) codes.push_back(in.NextCode());
    return codes;
}

// A poll's input: the files' texts and the answers.
struct PollInput {
    std::optional<std::string_view> smd;
    std::optional<std::string_view> printerList;
    std::array<std::optional<std::string_view>, 2> answers;
};

PollInput SplitParts(std::string_view rest) {
    std::vector<std::string_view> parts;
    for (bool more = !rest.empty(); more;) {
        const std::size_t nul = rest.find('\0');
        parts.push_back(rest.substr(0, nul));
        more = nul != std::string_view::npos;
        if (more) rest.remove_prefix(nul + 1);
    }
    const auto part = [&](std::size_t i) {
        return i < parts.size() ? std::optional<std::string_view>(parts[i]) : std::nullopt;
    };
    PollInput in;
    in.smd = part(0);
    in.printerList = part(1);
    in.answers = {part(2), part(3)};
    return in;
}

void PutFile(const std::string& path, std::optional<std::string_view> text) {
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (text) testsupport::WriteFile(path, *text);
}

bool IsDriverCode(std::int32_t code, std::int16_t tonerLowMode, bool reminderGiven) {
    if (std::find(kDriverCodes.begin(), kDriverCodes.end(), code) != kDriverCodes.end()) {
        return true;
    }
    return (code == 2006 || code == 6206) && tonerLowMode == 2 && !reminderGiven;
}

// One tick of timer 101, checked against where its code must come from and what the row
// and its presentation must be.
void CheckedPoll(fuzzsupport::WindowPlatform& p, fuzzsupport::Window& w, const Flags& f,
                 std::optional<std::string_view> answer, std::vector<int>& rows) {
    const platform::ProfileStore& profile = p.profile;
    const std::string& smd = p.context.m_szSmdFile;
    const bool usb = f.build == Build::Usb;
    const auto smdInt = [&](std::string_view section, std::string_view key, std::int32_t def) {
        return profile.ReadInt(smd, section, key, def);
    };
    const std::int32_t sending = profile.ReadInt(usb ? p.context.m_szPrinterListFile : smd,
                                                 context::kDrvMsg, context::kMsgSending.key, 0);
    const auto tonerLowMode =
        static_cast<std::int16_t>(smdInt(context::kDrvDrv, context::kTonerLowPreference.key, 2));
    const bool reminderGiven = smdInt(context::kDrvSet, context::kTonerLowGiven.key, 0) != 0;
    const std::int32_t sentCode = smdInt(context::kDrvMsg, context::kMsgCode, 10023);
    const std::int32_t posted = smdInt(context::kDrvMsg, context::kMsgCode, 10001);
    const std::int32_t printing = smdInt(context::kDrvSpa, context::kPrinting.key, 0);

    p.channel.answers.clear();
    if (answer) p.channel.answers.emplace_back(std::string(*answer));
    p.channel.written.clear();
    const int rowBefore = w.dialog.m_nRow;
    const std::string titleBefore = w.dialog.m_strTitle;
    const std::int32_t pendingBefore = w.dialog.m_bPopupPending;
    const std::int32_t lastShownBefore = w.globals.g_nLastShownCode;
    const int presentationsBefore = w.view.presentations;
    const std::size_t callsBefore = w.view.calls.size();

    w.dialog.Poll();

    // Where the code came from: no port, the driver sending, a driver code, else the printer.
    const transport::CNorvUsb& t = p.transport;
    int rowAtSelect = rowBefore;
    bool ask = false;
    if (f.noPort) {
        Check(t.m_nResults == 1 && t.m_Results[0].nCode == monitor::kCodeNoPort);
        rowAtSelect = 0;
    } else if (sending != 0) {
        Check(t.m_nResults == 1 && t.m_Results[0].nCode == sentCode);
        rowAtSelect = 0;
    } else if (IsDriverCode(posted, tonerLowMode, reminderGiven)) {
        Check(t.m_nResults == 1 && t.m_Results[0].nCode == posted);
    } else {
        ask = !usb || w.globals.g_nAuthState == 0;
    }
    const std::string status = usb ? "CheckStatus?" : "GetStatus;";
    Check(p.channel.written ==
          (ask ? std::vector<std::string>{status} : std::vector<std::string>{}));
    Check(t.m_nResults >= 0 && t.m_nResults <= transport::MAX_RESULTS);

    // The row: that of the last record's code when the table has it (10000 aside), else the
    // row it was.
    const std::int32_t last =
        t.m_nResults > 0 ? t.m_Results[static_cast<std::size_t>(t.m_nResults - 1)].nCode : 0;
    const std::optional<int> lastRow = t.m_nResults > 0 ? RowOf(last) : std::nullopt;
    const bool matched = lastRow && *lastRow != 0;
    const int row = matched ? *lastRow : rowAtSelect;
    Check(w.dialog.m_nRow >= 0 && w.dialog.m_nRow < monitor::kRowCount);
    Check(w.globals.g_bUrgent == (matched && Row(row).category == monitor::kError ? 1 : 0));

    // The alert ends once the printer is ready or printing, and only then.
    const bool ends = f.alert && (row == monitor::kRowReady || row == monitor::kRowPrinting);
    Check(w.dialog.Ended() == ends && w.view.ended == ends);
    rows.push_back(ends ? -1 : row);
    if (ends) return;
    Check(w.dialog.m_nRow == row);

    // A row is presented when it changes, and at every poll while a job prints; its texts
    // are those of its own message key.
    const bool presented = w.view.presentations > presentationsBefore;
    Check(presented == (row != rowAtSelect || printing != 0));
    if (presented) {
        const monitor::StatusRow& r = Row(row);
        const std::string key(monitor::kMessageKeys[static_cast<std::size_t>(r.keyIndex)]);
        Check(w.dialog.m_strTitle == key + "\r\n" + std::to_string(r.code));
        Check(w.view.texts.title == w.dialog.m_strTitle);
        const monitor::Buttons expected =
            printing != 0
                ? monitor::Buttons{r.continueError, r.continueWarning, r.cancelJob, r.close}
                : monitor::Buttons{false, false, false, r.close};
        Check(w.view.buttons == expected);
        if (printing != 0) Check(w.view.topmost == (w.globals.g_bUrgent != 0));
    } else {
        Check(w.dialog.m_strTitle == titleBefore);
    }

    // Pop-ups: only for an error or a warning that is new or still pending, never in the alert
    // window; hiding never overrides the user's opening.
    if (Calls(w.view, callsBefore, "show")) {
        const std::int32_t code = matched ? last : t.m_Results[0].nCode;
        Check(!f.alert && RowOf(code).value_or(0) != 0);
        const monitor::StatusRow& r = Row(RowOf(code).value_or(0));
        Check(r.category != monitor::kNormal && code != monitor::kCodeCommError);
        Check(pendingBefore == 1 || lastShownBefore != r.code);
    }
    if (Calls(w.view, callsBefore, "hide")) Check(!f.userOpened);
    // The poll's period never follows MonitorTime.
    const auto timer = w.view.timers.find(monitor::CMonitorDlg::kPollTimer);
    if (timer != w.view.timers.end()) Check(timer->second == (usb ? 1000 : 3000));
}

std::vector<int> RunPolls(fuzzsupport::WindowPlatform& p, const Flags& f, const PollInput& in,
                          Outcome& outcome) {
    PutFile(p.context.m_szSmdFile, in.smd);
    if (f.build == Build::Usb) PutFile(p.context.m_szPrinterListFile, in.printerList);
    ResetTransport(p, f);
    fuzzsupport::Window w(p);
    Prepare(w, f);
    std::vector<int> rows;
    for (const auto& answer : in.answers) {
        CheckedPoll(p, w, f, answer, rows);
        if (w.dialog.Ended()) break;
    }
    outcome = OutcomeOf(w, rows.back());
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::PreferMemoryTemp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Platforms platforms;
    if (size < 2) return 0;
    Input in(data, size);
    const std::uint8_t a = in.Byte();
    const std::uint8_t b = in.Byte();
    const Flags f(a, b);
    fuzzsupport::WindowPlatform& p = platforms.For(f.build);

    // The same input gives the same row, and the same window, every time.
    if (f.direct) {
        const std::uint8_t state = in.Byte();
        const std::int32_t lastShown = in.NextCode();
        const std::vector<std::int32_t> codes = DirectCodes(in);
        const Outcome first = SelectDirect(p, f, state, lastShown, codes);
        Check(SelectDirect(p, f, state, lastShown, codes) == first);
        return 0;
    }
    const PollInput parts = SplitParts(in.Rest());
    Outcome first;
    Outcome again;
    const std::vector<int> rows = RunPolls(p, f, parts, first);
    Check(RunPolls(p, f, parts, again) == rows && again == first);
    return 0;
}
