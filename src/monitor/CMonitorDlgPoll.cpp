// The poll: which code describes the printer now, which row of the status table it maps to,
// and how that row is presented.
#include <algorithm>
#include <array>

#include "context/CPPL_W3.h"
#include "context/KeyCatalogue.h"
#include "monitor/CMonitorDlg.h"
#include "monitor/StatusTable.h"
#include "monitor/WindowTexts.h"
#include "platform/CodePage.h"
#include "platform/IniText.h"
#include "platform/ProfileStore.h"
#include "platform/Trace.h"
#include "transport/CNorvUsb.h"

namespace monitor {
namespace {

// Codes the driver posts in msgCode that the window takes without asking the printer.
constexpr std::array<std::int32_t, 31> kDriverCodes = {
    8,    2008, 2010, 2012, 3000, 3016, 3026, 3038, 3063, 3064, 3065, 3066, 3068, 3069, 3071, 3072,
    3073, 3074, 3076, 3171, 3172, 4000, 4001, 5001, 5002, 5003, 6212, 6338, 6365, 6366, 6368};
// The toner-low pair: driver codes only while today's reminder has not been given.
constexpr std::int32_t kTonerLow = 2006;
// Either code counts as a driver code only under the condition IsDriverCode checks: mode 2 and
// today's reminder not yet given.
constexpr std::int32_t kTonerLowToo = 6206;

}  // namespace

void CMonitorDlg::Poll() {
    MonitorGlobals& g = m_platform.globals;
    transport::CNorvUsb& transport = m_platform.transport;
    // g_bPolling stays 1 for the whole refresh. A Poll that finds it set skips the refresh and
    // only rereads MonitorTime.
    if (g.g_bPolling == 0) {
        g.g_bPolling = 1;
        // Reconnects only when the printer is absent. On USB a new connection reruns the
        // authentication lines, and a failed one clears both lines so no old identity stays on
        // screen.
        if (transport.m_bPresent == 0) {
            transport.Connect(m_nPortNumber);
            if (m_platform.build == transport::Build::Usb) {
                if (transport.m_bPresent == 1) {
                    ShowAuthentication();
                } else {
                    m_strAuth.clear();
                    m_strIsolator.clear();
                }
            }
        }
        // Refresh can end the dialog through OnOK in alert mode; the texts and repaint still run
        // afterwards.
        Refresh();
        UpdateData();
        m_view->Repaint();
        g.g_bPolling = 0;
    }
    // A changed MonitorTime restarts the timer; the period never depends on it.
    const std::int16_t before = m_nMonitorTime;
    m_nMonitorTime = static_cast<std::int16_t>(
        ReadSmdInt(context::kDrvDrv, context::kMonitorTime.key, context::kMonitorTime.defaultValue));
    // Restarting with the same period puts the next tick a full period from now.
    if (m_nMonitorTime != before) {
        m_view->StopTimer(kPollTimer);
        m_view->StartTimer(kPollTimer, PollPeriod());
    }
}

void CMonitorDlg::OnSecondTimer() {
    if (m_platform.build == transport::Build::Network) {
        // Three seconds after the start the window goes to the tray; the timer fires once.
        m_view->ShowMinimized();
        // OnMinimized hides the window only where a notification area exists; otherwise it stays
        // minimized.
        OnMinimized();
        m_view->StopTimer(kSecondTimer);
        return;
    }
    // USB build: the authentication is tried again every 120 seconds while it fails.
    m_platform.transport.Connect(m_nPortNumber);
    if (m_platform.transport.m_bPresent == 1) {
        ShowAuthentication();
    } else {
        m_strAuth.clear();
        m_strIsolator.clear();
        m_view->StopTimer(kSecondTimer);
    }
}

// Slot 0 becomes the only result, so SelectRow reads exactly this code as the last one.
void CMonitorDlg::SetStatusCode(std::int32_t code) {
    m_platform.transport.m_Results[0].nCode = code;
    m_platform.transport.m_nResults = 1;
}

int CMonitorDlg::Refresh() {
    const bool usb = m_platform.build == transport::Build::Usb;
    const context::CPPL_W3& ctx = m_platform.context;
    transport::CNorvUsb& transport = m_platform.transport;
    MonitorGlobals& g = m_platform.globals;
    // The USB build's refresh reads the driver's sending flag from the printer list file.
    const std::int32_t sending = m_platform.profile.ReadInt(
        usb ? ctx.m_szPrinterListFile : ctx.m_szSmdFile, context::kDrvMsg,
        context::kMsgSending.key, context::kMsgSending.defaultValue);
    // Reread on every refresh, so IsDriverCode and the handlers' toner-low branch follow the
    // current preference.
    m_nTonerLowMode = static_cast<std::int16_t>(ReadSmdInt(
        context::kDrvDrv, context::kTonerLowPreference.key, context::kTonerLowPreference.defaultValue));

    // The checks run in order: no port, then the driver still sending, then a code the driver
    // posted, and only then the printer itself. Zeroing m_nRow in the first two cases makes the
    // later comparison see a change, so the row is presented again unless the selected row is 0.
    if (m_nPortNumber == 0) {
        SetStatusCode(kCodeNoPort);
        m_nRow = 0;
    } else if (sending != 0) {
        SetStatusCode(ReadSmdInt(context::kDrvMsg, context::kMsgCode, kCodePrinting));
        m_nRow = 0;
    } else if (const std::int32_t posted = ReadSmdInt(context::kDrvMsg, context::kMsgCode, kCodeReady);
               IsDriverCode(posted)) {
        SetStatusCode(posted);
    } else {
        const int answered = RefreshPrinterStatus();
        // On USB, when the authentication state is 1 or 255, RefreshPrinterStatus only probed
        // presence. A present printer is then shown as asleep instead of with whatever the results
        // hold.
        if (answered == 1) {
            if (usb && (g.g_nAuthState == 1 || g.g_nAuthState == 255)) SetStatusCode(kCodeSleep);
        } else if (transport.m_bPresent == 0) {
            SetStatusCode(kCodeCommError);
            if (usb) g.g_bLinkLost = 1;
        } else if (usb && g.g_bLinkLost != 0) {
            SetStatusCode(kCodeSleep);
            g.g_bLinkLost = 0;
        }
    }

    // The USB build keeps the isolator line that ShowAuthentication set. Here a nonzero idenRet
    // shows the failure text, and zero clears the line.
    if (!usb) {
        const std::int32_t failed = ReadSmdInt(context::kDrvMsg, context::kIdenRet, 0);
        m_strIsolator = failed != 0 ? AuthFailedText() : std::string();
    }
    m_bPrinting = ReadSmdInt(context::kDrvSpa, context::kPrinting.key, context::kPrinting.defaultValue);
    const int row = SelectRow();

    // The alert ends once the printer is ready or printing again.
    if (m_bAlert != 0 && (row == kRowReady || row == kRowPrinting)) {
        m_view->StopTimer(kPollTimer);
        m_view->StopTimer(kSecondTimer);
        OnOK();
        return 1;
    }
    if (row == m_nRow) {
        // An unchanged communication error hides the window unless the user opened it from the
        // tray.
        if (transport.m_Results[0].nCode == kCodeCommError && m_bUserOpened == 0) HideWindow();
        if (m_bPrinting == 0) {
            m_nHoldOff = 0;
            return 1;
        }
        // After a Close the unchanged state of a printing job waits nine polls.
        if (m_nHoldOff >= 2) {
            const std::int8_t before = m_nHoldOff++;
            if (before <= 10) return 1;
            m_nHoldOff = 0;
        }
    } else {
        // A new row always clears the counter and is presented at once.
        m_nHoldOff = 0;
    }
    Present(row);
    return 1;
}

void CMonitorDlg::Present(int row) {
    const StatusRow& r = kStatusTable[static_cast<std::size_t>(row)];
    m_nRow = static_cast<std::int16_t>(row);
    ComposeStatusTexts(kMessageKeys[static_cast<std::size_t>(r.keyIndex)], r.code);
    // While printing, the row's four button flags apply, and the window stays on top for error
    // codes, as SelectRow set g_bUrgent. Otherwise only Close may show, and topmost is left as it
    // was.
    if (m_bPrinting != 0) {
        m_buttons = Buttons{r.continueError, r.continueWarning, r.cancelJob, r.close};
        m_topmost = m_platform.globals.g_bUrgent != 0;
        m_view->SetButtons(m_buttons);
        m_view->SetTopmost(m_topmost);
    } else {
        m_nHoldOff = 0;
        m_buttons = Buttons{false, false, false, r.close};
        m_view->SetButtons(m_buttons);
    }
    UpdateTray();
    // SelectRow sets this flag when it pops the window up on a desktop without a tray. Only the
    // title's first line, before '\r', heads the notification.
    if (m_notifyPending) {
        // A desktop without a notification area hears of a new error or warning this way.
        m_notifyPending = false;
        const std::string title = platform::Cp936ToUtf8(m_strTitle.substr(0, m_strTitle.find('\r')));
        m_view->Notify(title.empty() ? Caption(m_platform.build) : title,
                       platform::Cp936ToUtf8(m_strDetail));
    }
    if (m_platform.trace.Enabled()) {
        const std::string buttons =
            std::string("{\"1424\":") + (m_buttons.continueError ? "true" : "false") +
            ",\"1425\":" + (m_buttons.continueWarning ? "true" : "false") +
            ",\"1426\":" + (m_buttons.cancelJob ? "true" : "false") +
            ",\"1427\":" + (m_buttons.close ? "true" : "false") + "}";
        m_platform.trace.EventRaw(
            "present", "\"row\":" + std::to_string(row) + ",\"code\":" + std::to_string(r.code) +
                           ",\"title\":" + platform::Trace::Quote(m_strTitle) +
                           ",\"detail\":" + platform::Trace::Quote(m_strDetail) +
                           ",\"buttons\":" + buttons +
                           ",\"topmost\":" + (m_topmost && m_bPrinting != 0 ? "true" : "false"));
    }
}

// Only the last result is classified. If its code is an error (which also sets g_bUrgent), a
// warning or a normal code, that row is returned. Otherwise k stays 0: the first result's row
// still drives show or hide, but the caller gets m_nRow unchanged.
int CMonitorDlg::SelectRow() {
    MonitorGlobals& g = m_platform.globals;
    const transport::CNorvUsb& transport = m_platform.transport;
    g.g_bUrgent = 0;
    int k = 0;
    bool matched = false;
    if (transport.m_nResults >= 1) {
        const int last = transport.m_nResults - 1;
        const std::int32_t code = transport.m_Results[static_cast<std::size_t>(last)].nCode;
        if (IsErrorCode(code)) {
            matched = true;
            g.g_bUrgent = 1;
        } else if (IsWarningCode(code) || IsNormalCode(code)) {
            matched = true;
        }
        if (matched) k = last;
    }
    const std::int32_t code = transport.m_Results[static_cast<std::size_t>(k)].nCode;
    const int r = FindRow(code);
    // Alert mode and row 0 skip showing and hiding. g_nLastShownCode lives in the shared globals,
    // so each new code arms the pop-up once.
    if (m_bAlert == 0 && r != 0) {
        const StatusRow& row = kStatusTable[static_cast<std::size_t>(r)];
        if (g.g_nLastShownCode != row.code) {
            m_bPopupPending = 1;
            g.g_nLastShownCode = row.code;
        }
        // Errors and warnings other than a communication error pop the window up once per new
        // code. Other rows hide it unless the user opened it.
        if ((row.category == kError || row.category == kWarning) && code != kCodeCommError) {
            if (m_bPopupPending == 1) {
                ShowWindow();
                PlaceWindow();
                m_bPopupPending = 0;
                m_notifyPending = !m_view->TrayAvailable();
            }
        } else if (m_bUserOpened == 0) {
            HideWindow();
        }
    }
    return matched ? r : m_nRow;
}

bool CMonitorDlg::IsDriverCode(std::int32_t code) const {
    if (std::find(kDriverCodes.begin(), kDriverCodes.end(), code) != kDriverCodes.end()) return true;
    return (code == kTonerLow || code == kTonerLowToo) && m_nTonerLowMode == 2 &&
           IsTonerReminderGiven() == 0;
}

// On USB with authentication not in state 0, only presence is probed, and that 0 or 1 is returned
// as the answer. Otherwise portInUse reads 1 only while CheckStatus runs.
int CMonitorDlg::RefreshPrinterStatus() {
    transport::CNorvUsb& transport = m_platform.transport;
    if (m_platform.build == transport::Build::Usb && m_platform.globals.g_nAuthState != 0) {
        transport.m_bPresent = transport.GetChannel().ProbePrinter();
        return transport.m_bPresent;
    }
    WriteMessageKey(context::kPortInUse, "1");
    const int answered = m_platform.context.CheckStatus();
    WriteMessageKey(context::kPortInUse, "0");
    return answered;
}

void CMonitorDlg::ShowAuthentication() {
    MonitorGlobals& g = m_platform.globals;
    m_strAuth.clear();
    m_strIsolator.clear();
    // The default of 1 makes a missing idenRet count as a failure: state 255, the failure text,
    // and a retry 120 s later.
    if (ReadSmdInt(context::kDrvMsg, context::kIdenRet, 1) != 0) {
        g.g_nAuthState = 255;
        m_strAuth = AuthFailedText();
        m_view->StartTimer(kSecondTimer, 120000);
        return;
    }
    m_strAuth = AuthSucceededText();
    const std::string iden = context::ReadKey(m_platform.profile, m_platform.context.m_szSmdFile,
                                              context::kIdenText);
    // An identity shorter than 16 bytes sets state 1 with the isolator text, which Refresh later
    // turns into sleep. A longer one sets state 0 and is shown after the prefix.
    if (iden.size() < 16) {
        g.g_nAuthState = 1;
        m_strIsolator = IsolatorConnectedText();
    } else {
        g.g_nAuthState = 0;
        // The line's buffer holds 63 bytes: a longer identity is cut, whole characters only.
        const std::string& prefix = DeviceIdPrefix();
        m_strIsolator = prefix + std::string(platform::CutCp936(iden, kLineLimit - prefix.size()));
    }
    m_view->StopTimer(kSecondTimer);
}

}  // namespace monitor
