// The window and its icon in a real notification area (trayer): where the window goes, what it
// shows, and what the icon's clicks and menu do.
#include "x11/StatusWindowTest.h"
#include "x11/Wait.h"
#include "x11/WindowHints.h"

namespace x11 {
namespace {

class Tray : public StatusWindowTest {};

constexpr const char* kReady = "[*status]\nreply = Status=Ready CODE=10001\\r\\n\n";

TEST_F(Tray, TheIconOpensTheWindowAtTheBottomRightAndItsMenuOpensAndExits) {
    StartTray();
    StartPrinter(Program::Network, kReady);
    StartMonitor(Program::Network);
    ASSERT_TRUE(WaitTrayIcon()) << "the icon was not embedded in trayer's panel";
    // The start shows the window; three seconds later it goes to the tray.
    ASSERT_TRUE(WaitStartedIntoTray());
    Shot("in-the-tray");

    RightClickTray();
    ASSERT_TRUE(ClickMenuItem(0)) << "no menu";  // 打开
    EXPECT_TRUE(WaitShown(5)) << "打开 did not open the window";
    // Ready and not opened by the user: the next poll puts it back into the tray.
    ASSERT_TRUE(WaitHidden(10));

    // A double click opens it for good.
    DoubleClickTray();
    ASSERT_TRUE(WaitShown(5)) << "the double click did not bring the window back";
    EXPECT_FALSE(HasNetWmState(m_x, Dialog(), "_NET_WM_STATE_HIDDEN"));
    // The panel's strut is honoured, so the work area ends above it.
    EXPECT_EQ(WorkArea(m_x).Bottom(), XSession::kHeight - TrayHost::kHeight);
    ExpectAtBottomRight();
    ExpectPicture(Shot("opened-ready"), "status-normal");
    Pause(3.5);  // a poll later it is still there
    EXPECT_TRUE(Viewable());

    RightClickTray();
    ASSERT_TRUE(ClickMenuItem(1)) << "no menu";  // 退出
    ASSERT_TRUE(m_monitor);
    EXPECT_EQ(m_monitor->Wait(15), 0);
    m_monitor.reset();
    EXPECT_EQ(Msg("STMreaddata"), "0");
    EXPECT_EQ(Msg("msgWorking"), "1");  // Exit gives the driver no answer
    EXPECT_FALSE(TrayIcon()) << "the icon outlived the program";
    Shot("exited");
}

TEST_F(Tray, TheIconComesBackWhenTheTrayHostIsStartedAgain) {
    StartTray();
    StartPrinter(Program::Usb, kReady);
    StartMonitor(Program::Usb);
    ASSERT_TRUE(WaitTrayIcon());
    ASSERT_TRUE(WaitStartedIntoTray());
    Shot("in-the-tray");

    // A panel that restarts at once.
    m_tray.reset();
    StartTray();
    EXPECT_TRUE(WaitTrayIcon(10)) << "the icon did not come back after a quick restart";
    Shot("quick-restart");

    // A panel that stays away: the hidden window is minimized meanwhile, so it stays
    // reachable, and goes back into the tray when the panel returns.
    m_tray.reset();
    EXPECT_TRUE(WaitMinimized(10)) << "without a tray the window stayed out of reach";
    Shot("no-tray-minimized");
    StartTray();
    EXPECT_TRUE(WaitTrayIcon(10)) << "the icon did not come back into the new panel";
    EXPECT_TRUE(WaitHidden(10));
    Shot("tray-again");

    // The icon that came back works.
    DoubleClickTray();
    EXPECT_TRUE(WaitShown(5));
    Shot("opened-from-the-new-icon");
    EXPECT_EQ(EndMonitor(), 0);
}

// A window minimized and then hidden at once (the network build does so three seconds after
// its start) may keep the hint to be mapped minimized, depending on how the window manager's
// replies interleave. Set here for certain: shown again, the window must come up normal.
TEST_F(Tray, AWindowHiddenWithAMinimizedHintComesBackNormal) {
    StartTray();
    StartPrinter(Program::Usb, kReady);
    StartMonitor(Program::Usb);
    ASSERT_TRUE(WaitTrayIcon());
    ASSERT_TRUE(WaitStartedIntoTray());
    SetIconicHint(m_x, Dialog());
    DoubleClickTray();
    EXPECT_TRUE(WaitShown(5)) << "the window came back minimized";
    // Minimized, the rules would have put it away into the tray by now.
    Pause(1.5);
    EXPECT_TRUE(Viewable());
    ExpectPicture(Shot("opened"), "status-normal");
    EXPECT_EQ(EndMonitor(), 0);
}

// The window manager reports no frame for a hidden window, and Qt picks that up whenever the
// hidden window moves. Shown and placed again, the whole frame must still land at the corner.
TEST_F(Tray, AWindowMovedWhileHiddenComesBackToTheCorner) {
    StartTray();
    StartPrinter(Program::Usb, kReady);
    StartMonitor(Program::Usb);
    ASSERT_TRUE(WaitTrayIcon());
    ASSERT_TRUE(WaitStartedIntoTray());
    const e2e::Result moved = m_x.Run("xdotool", {"windowmove", Dialog(), "100", "100"});
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    ASSERT_TRUE(WaitUntil([&] { return WindowAttributes(m_x, Dialog()).at.x == 100; }, 5));
    Pause(0.5);
    DoubleClickTray();
    ASSERT_TRUE(WaitShown(5));
    Pause(1.5);  // past the face's next look at the frame
    ExpectAtBottomRight();
    Shot("opened");
    EXPECT_EQ(EndMonitor(), 0);
}

}  // namespace
}  // namespace x11
