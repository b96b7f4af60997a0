// The window's life: initialisation, events, the tray icon and its menu, placement, and what
// the window shows.
#include "monitor/CMonitorDlg.h"

#include "context/CPPL_W3.h"
#include "context/KeyCatalogue.h"
#include "monitor/Layout.h"
#include "monitor/StatusTable.h"
#include "monitor/WindowTexts.h"
#include "platform/CodePage.h"
#include "platform/ProfileStore.h"
#include "platform/Trace.h"
#include "transport/CNorvUsb.h"

namespace monitor {

CMonitorDlg::CMonitorDlg(const MonitorDlgPlatform& platform) : m_platform(platform) {}

int CMonitorDlg::ReadSmdInt(std::string_view section, std::string_view key,
                            std::int32_t def) const {
    return m_platform.profile.ReadInt(m_platform.context.m_szSmdFile, section, key, def);
}

void CMonitorDlg::WriteMessageKey(std::string_view key, std::string_view value) const {
    m_platform.profile.WriteString(m_platform.context.m_szSmdFile, context::kDrvMsg, key, value);
}

int CMonitorDlg::PollPeriod() const {
    return m_platform.build == transport::Build::Usb ? 1000 : 3000;
}

void CMonitorDlg::OnInitDialog() {
    m_bPrinting = ReadSmdInt(context::kDrvSpa, context::kPrinting.key, 0);
    DailyReset();
    AddTrayIcon();
    m_bAnswered = 0;
    WriteMessageKey(context::kMsgWorking, "1");
    m_bPopupPending = m_view->IsMinimized() ? 0 : 1;
    m_bUserOpened = 0;
    if (m_platform.build == transport::Build::Usb && m_platform.transport.m_bPresent == 1) {
        ShowAuthentication();
    }
    Refresh();
    if (m_ended) return;  // an alert that found the printer ready: the window goes at once
    UpdateData();
    m_nMonitorTime = static_cast<std::int16_t>(
        ReadSmdInt(context::kDrvDrv, context::kMonitorTime.key, context::kMonitorTime.defaultValue));
    const bool usb = m_platform.build == transport::Build::Usb;
    m_view->StartTimer(kPollTimer, PollPeriod());
    m_view->StartTimer(kSecondTimer, usb ? 120000 : 3000);
    PlaceWindow();
    // The template's window is visible: it shows when the initialisation ends, whatever the
    // refresh decided; the next poll applies the rules again.
    ShowWindow();
}

void CMonitorDlg::Dispatch(const Event& event) {
    if (m_ended) return;
    switch (event.kind) {
        case Event::Kind::Command:
            switch (event.id) {
                case kContinueButton:
                    return OnContinue();
                case kContinueWarnButton:
                    return OnContinueWarn();
                case kCancelJobButton:
                    return OnCancelJob();
                case kCloseButton:
                    return OnCloseWindow();
                case kOpenCommand:
                    return OnOpen();
                case kExitCommand:
                    return OnExit();
                default:  // the picture button, and anything else: nothing
                    return;
            }
        case Event::Kind::Cancel:
            return OnCancel();
        case Event::Kind::Close:
            return OnCloseWindow();
        case Event::Kind::Minimized:
            return OnMinimized();
        case Event::Kind::TrayMouse:
            return OnTrayNotify(event.id);
        case Event::Kind::Timer:
            if (event.id == kPollTimer) Poll();
            if (event.id == kSecondTimer) OnSecondTimer();
            return;
        case Event::Kind::TrayPresence:
            return OnTrayPresence(event.id != 0);
        case Event::Kind::NotificationClicked:
            return OnOpen();
        case Event::Kind::Stop:  // a signal leaves as the menu's Exit does
            return OnExit();
    }
}

int CMonitorDlg::RecordStatusCommand() {
    WriteMessageKey(context::kMsgCmd, "49");
    return 1;
}

void CMonitorDlg::PlaceWindow() {
    const Point at = WindowPosition(m_view->Geometry());
    m_view->Move(at.x, at.y);
    if (m_platform.trace.Enabled()) m_platform.trace.Event("place", {{"x", at.x}, {"y", at.y}});
}

void CMonitorDlg::AddTrayIcon() {
    m_trayShown = true;
    m_view->AddTrayIcon(TrayStateFor(m_platform.build, m_nRow, m_strTitle));
    if (m_platform.trace.Enabled()) m_platform.trace.Event("tray", {{"visible", true}});
}

void CMonitorDlg::RemoveTrayIcon() {
    m_trayShown = false;
    m_view->RemoveTrayIcon();
    if (m_platform.trace.Enabled()) m_platform.trace.Event("tray", {{"visible", false}});
}

void CMonitorDlg::UpdateTray() {
    if (m_trayShown) m_view->UpdateTrayIcon(TrayStateFor(m_platform.build, m_nRow, m_strTitle));
}

Picture CMonitorDlg::PictureFor() const {
    switch (kStatusTable[static_cast<std::size_t>(m_nRow)].category) {
        case kError:
            return Picture::Error;
        case kWarning:
            return Picture::Warning;
        case kNormal:
            break;
    }
    const bool failed = m_platform.build == transport::Build::Usb &&
                        m_platform.globals.g_nAuthState == 255;
    return failed ? Picture::Error : Picture::Normal;
}

// The data exchange to the controls; the picture follows the row when the window is drawn.
void CMonitorDlg::UpdateData() {
    Texts texts{platform::Cp936ToUtf8(m_strTitle), platform::Cp936ToUtf8(m_strDetail),
                platform::Cp936ToUtf8(m_strIsolator), platform::Cp936ToUtf8(m_strAuth)};
    m_view->SetTexts(texts);
    m_view->SetPicture(PictureFor());
}

void CMonitorDlg::OnTrayNotify(int mouse) {
    if (mouse == Event::kTrayDoubleClick) {
        ShowWindow();
        PlaceWindow();
        m_bUserOpened = 1;
    } else if (mouse == Event::kTrayRightClick) {
        m_view->OpenTrayMenu();
    }
}

void CMonitorDlg::OnOpen() {
    ShowWindow();
    PlaceWindow();
}

// Exit writes no answer to the driver: msgResult, msgRun and msgWorking keep their values.
void CMonitorDlg::OnExit() {
    RemoveTrayIcon();
    WriteMessageKey(context::kStmReadData, "0");
    EndDialog();
}

void CMonitorDlg::OnMinimized() {
    // Without a notification area a hidden window could not be brought back: it stays
    // minimized on the task bar.
    if (m_view->TrayAvailable()) HideWindow();
}

// A panel restarted, or a tray host came late: the icon goes back where it belongs.
void CMonitorDlg::OnTrayPresence(bool present) {
    if (present && m_trayShown) AddTrayIcon();
}

void CMonitorDlg::ShowWindow() {
    m_view->ShowNormal();
    TraceEvent("show");
}

void CMonitorDlg::HideWindow() {
    if (m_view->TrayAvailable()) {
        m_view->Hide();
        TraceEvent("hide");
    } else {
        m_view->ShowMinimized();
        TraceEvent("minimize");
    }
}

// The window is destroyed with the end of its modal run, which stops its timers.
void CMonitorDlg::EndDialog() {
    m_ended = true;
    m_view->StopTimer(kPollTimer);
    m_view->StopTimer(kSecondTimer);
    m_view->EndDialog();
}

void CMonitorDlg::TraceEvent(std::string_view event) const {
    if (m_platform.trace.Enabled()) m_platform.trace.Event(event, {});
}

}  // namespace monitor
