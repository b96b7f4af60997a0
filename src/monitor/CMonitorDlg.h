// The status window's rules: its members, its initialisation, the poll and the presentation of
// the printer's state, the answers it hands back to the driver, its texts, its tray icon. No
// toolkit here: the window itself is a MonitorView, and its events arrive through Dispatch,
// one at a time (DialogRunner).
//
// A poll tick, in short:
//   Poll -> (reconnect when lost) -> Refresh: port missing? driver sending? driver code?
//        else ask the printer -> SelectRow (pop up or hide) -> present the row (texts,
//        buttons, topmost) -> texts to the window, repaint -> MonitorTime read again.
#pragma once

#include <cstdint>
#include <string>

#include "monitor/MonitorGlobals.h"
#include "monitor/MonitorView.h"
#include "monitor/WindowEvents.h"
#include "transport/Build.h"

namespace platform {
class Clock;
class ProfileStore;
class Trace;
}  // namespace platform
namespace transport {
class CNorvUsb;
}
namespace context {
class CPPL_W3;
}

namespace monitor {

// What the window needs of the rest of the program.
struct MonitorDlgPlatform {
    const platform::ProfileStore& profile;
    const platform::Clock& clock;
    const platform::Trace& trace;
    context::CPPL_W3& context;
    transport::CNorvUsb& transport;
    MonitorGlobals& globals;
    transport::Build build;
};

class CMonitorDlg {
  public:
    // Timers of the window.
    static constexpr int kPollTimer = 101;
    static constexpr int kSecondTimer = 102;
    // Commands of menu 841 and the controls.
    static constexpr int kOpenCommand = 32776;
    static constexpr int kExitCommand = 32774;
    static constexpr int kPictureButton = 1401;
    static constexpr int kContinueButton = 1424;
    static constexpr int kContinueWarnButton = 1425;
    static constexpr int kCancelJobButton = 1426;
    static constexpr int kCloseButton = 1427;
    // Composed texts are cut here: the original's buffers of 256 and 512 bytes.
    static constexpr std::size_t kTitleLimit = 255;
    static constexpr std::size_t kDetailLimit = 511;
    static constexpr std::size_t kLineLimit = 63;  // the isolator and authentication lines

    explicit CMonitorDlg(const MonitorDlgPlatform& platform);
    virtual ~CMonitorDlg() = default;
    CMonitorDlg(const CMonitorDlg&) = delete;
    CMonitorDlg& operator=(const CMonitorDlg&) = delete;

    // The face, once it exists; before the first event.
    void Attach(MonitorView& view) { m_view = &view; }

    std::uint8_t m_bAlert = 0;
    std::int16_t m_nPortNumber = 1;
    std::int16_t m_nRow = 0;
    std::int32_t m_bPopupPending = 1;
    std::int32_t m_bUserOpened = 0;
    std::uint8_t m_bAnswered = 0;
    std::int8_t m_nHoldOff = 0;
    std::int32_t m_bPrinting = 0;
    std::int16_t m_nTonerLowMode = 2;
    std::int16_t m_nMonitorTime = 3;
    Buttons m_buttons;       // 1424, 1425, 1426, 1427
    std::string m_strTitle;  // code page 936, as the message file holds it
    std::string m_strDetail;
    std::string m_strIsolator;
    std::string m_strAuth;  // USB build only

    // The window's life: its initialisation, then every event until it ends.
    void OnInitDialog();
    void Dispatch(const Event& event);
    bool Ended() const { return m_ended; }

    int RecordStatusCommand();
    void PlaceWindow();
    void AddTrayIcon();
    void RemoveTrayIcon();
    Picture PictureFor() const;

    // The poll and the presentation.
    void Poll();
    void OnSecondTimer();
    int Refresh();
    int SelectRow();
    bool IsDriverCode(std::int32_t code) const;
    int RefreshPrinterStatus();
    void ShowAuthentication();

    // Job control and the hand-back to the driver.
    void OnContinue();
    void OnContinueWarn();
    void OnCancelJob();
    void OnCloseWindow();
    void OnOK();
    void OnCancel();

    // The handlers' branches keyed on a status code. They test the code of the row shown,
    // which is never one of theirs, so they stay dormant; callable with any code so that what
    // each would do can be seen. The answer they give, or empty when the code is not theirs.
    enum class Handler { Continue, ContinueWarn, CancelJob, Cancel, CloseWindow };
    std::string RunCodeBranch(Handler handler, std::int32_t code);

    // The texts of a state, from the message file.
    void ComposeStatusTexts(std::string_view key, std::int32_t code);
    int DailyReset();
    int IsTonerReminderGiven() const;

  private:
    // Continue and Continue-after-a-warning: the same answer, each with its own code branch.
    void AnswerContinue(Handler handler);
    void OnTrayNotify(int mouse);
    void OnOpen();
    void OnExit();
    void OnMinimized();
    void OnTrayPresence(bool present);

    void ShowWindow();
    // Hidden, or minimized where no notification area could bring it back.
    void HideWindow();
    void EndDialog();
    void Present(int row);
    void SetStatusCode(std::int32_t code);
    void UpdateData();
    void UpdateTray();
    void TraceEvent(std::string_view event) const;
    void WriteMessageKey(std::string_view key, std::string_view value) const;
    int ReadSmdInt(std::string_view section, std::string_view key, std::int32_t def) const;
    int PollPeriod() const;

    MonitorDlgPlatform m_platform;
    MonitorView* m_view = nullptr;
    bool m_ended = false;
    bool m_trayShown = false;
    bool m_notifyPending = false;
    bool m_topmost = false;
};

}  // namespace monitor
