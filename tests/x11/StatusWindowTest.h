// The status window of a real monitor on a real X desktop: each test gets its own Xvfb, window
// manager (unless the case goes without) and session bus, a root with its own printer address, the
// printer simulator, and (when the case has one) the tray host. The monitor is driven as a person
// would drive it, with xdotool, and checked with xwininfo, xprop and screenshots.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <optional>
#include <string>
#include <vector>

#include "e2e/Harness.h"
#include "support/LoopbackAddress.h"
#include "x11/Screenshots.h"
#include "x11/TrayHost.h"
#include "x11/WindowQuery.h"
#include "x11/XSession.h"

namespace x11 {

class StatusWindowTest : public testing::Test {
  protected:
    enum class Program { Network, Usb };

    explicit StatusWindowTest(
        XSession::WindowManager windowManager = XSession::WindowManager::Openbox);
    ~StatusWindowTest() override;

    // The printer over UDP on this test's address, or as a simulated USB device. With
    // playJob, its [*job] section plays into the exchange file of program.
    void StartPrinter(Program program, const std::string& scenario, bool playJob = false);
    void StartTray() { m_tray.emplace(m_x); }
    void StartMonitor(Program program, const std::string& mode = "STM");
    // SIGTERM, as the session's end sends it; the exit code.
    int EndMonitor();

    // The dialog's window (it exists from the first show on), or empty.
    std::string Dialog();
    bool Viewable();
    // Shown: mapped and, where there is a window manager, in its normal state.
    bool WaitShown(double seconds = 10);
    // Hidden: unmapped and not iconic (withdrawn), or minimized: iconic.
    bool WaitHidden(double seconds = 10);
    bool WaitMinimized(double seconds = 10);
    // The window shown by the start, then put away by the rules (hidden into the tray).
    bool WaitStartedIntoTray(double seconds = 20);

    std::optional<WindowNode> TrayIcon() const;
    bool WaitTrayIcon(double seconds = 10) const;
    void DoubleClickTray();
    void RightClickTray();
    // The tray menu's window once it shows, then a click on item index of count.
    bool ClickMenuItem(int index, int count = 2);
    // Brings the dialog to the front with the keyboard focus, then types keys (xdotool names).
    void Press(const std::string& keys);
    void Click(int x, int y, int button = 1, int repeat = 1);

    // A key of section DRVMSG of the exchange file.
    std::string Msg(const std::string& key) const;
    void SetMsg(const std::string& key, const std::string& value) const;
    std::vector<std::string> Trace() const;
    // Lines of the trace that hold text.
    int Traced(const std::string& text) const;

    // The screen now, kept as an artifact.
    QImage Shot(const std::string& state) { return m_shots.Take(state); }
    // The whole frame at the bottom-right corner of the work area, 30 pixels above the panel.
    // Without a window manager there is no frame, and the work area is the screen.
    void ExpectAtBottomRight();
    // The dialog in shot shows picture ("status-normal", ...) drawn whole, none of the other
    // two, and its black title and blue instructions beside it.
    void ExpectPicture(const QImage& shot, const std::string& picture);

    XSession m_x;
    const testsupport::LoopbackAddress m_address;
    e2e::Root m_root;
    Screenshots m_shots;
    std::optional<TrayHost> m_tray;
    std::optional<e2e::Simulator> m_sim;
    std::optional<e2e::Process> m_monitor;
    Program m_program = Program::Network;
    std::string m_dialog;
};

}  // namespace x11
