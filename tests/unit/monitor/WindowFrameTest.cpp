// The window as a frame: its initialisation, its ways of closing, its tray icon, and desktops
// without a notification area.
#include <gtest/gtest.h>

#include "context/KeyCatalogue.h"
#include "support/MonitorFixture.h"

namespace {

using monitor::Event;
using monitortest::MonitorFixture;
using testsupport::FakeView;
using transport::Build;

// Wraps a control or menu id in a Command event.
Event Command(int id) {
    return {Event::Kind::Command, id};
}

// Start initialises against a printer that answers 10001.
class WindowFrameTest : public testing::Test, public MonitorFixture {
  protected:
    void Start() {
        PrinterSays({10001});
        dialog.OnInitDialog();
    }
};

TEST_F(WindowFrameTest, InitialisationShowsThePlacedWindowAndStartsItsTimers) {
    // Initialisation is expected to place the window at 574, 398 and show it, add the tray icon,
    // run timers 101 and 102 at 3000 ms each, write msgWorking 1 and leave m_bAnswered 0.
    Start();
    EXPECT_EQ(view.state, FakeView::State::Shown);
    EXPECT_EQ(view.x, 574);
    EXPECT_EQ(view.y, 398);
    EXPECT_TRUE(view.trayIcon);
    EXPECT_EQ(view.timers, (std::map<int, int>{{101, 3000}, {102, 3000}}));
    EXPECT_EQ(Smd("DRVMSG", "msgWorking"), "1");
    EXPECT_EQ(dialog.m_bAnswered, 0);
    EXPECT_NE(Trace().find(R"({"event":"place","x":574,"y":398})"), std::string::npos);
    EXPECT_NE(Trace().find(R"({"event":"tray","visible":true})"), std::string::npos);
}

TEST(WindowTimers, TheUsbBuildPollsEverySecondAndRetriesEveryTwoMinutes) {
    // The USB build sets timer 101 to 1000 ms and timer 102 to 120000 ms.
    MonitorFixture f(Build::Usb);
    f.PrinterSays({10001});
    f.dialog.OnInitDialog();
    EXPECT_EQ(f.view.timers, (std::map<int, int>{{101, 1000}, {102, 120000}}));
}

// Enter (the default button), the close box and Close only hide the window.
TEST_F(WindowFrameTest, EnterTheCloseBoxAndCloseHide) {
    Start();
    // Before each event the window is shown normally, so every pass checks a fresh hide. Neither
    // command 1427 nor Close ends the window.
    for (const Event& e : {Command(1427), Event{Event::Kind::Close, 0}}) {
        view.ShowNormal();
        dialog.Dispatch(e);
        EXPECT_EQ(view.state, FakeView::State::Hidden);
        EXPECT_FALSE(dialog.Ended());
        EXPECT_EQ(Smd("DRVMSG", "msgWorking"), "0");
    }
}

TEST_F(WindowFrameTest, EscEndsTheWindowThroughCancelAndLeavesTheIcon) {
    // Cancel ends the window and writes result 0 and working 0, but keeps the tray icon.
    Start();
    dialog.Dispatch({Event::Kind::Cancel, 0});
    EXPECT_TRUE(dialog.Ended());
    EXPECT_TRUE(view.ended);
    EXPECT_TRUE(view.trayIcon);
    EXPECT_EQ(Smd("DRVMSG", "msgResult"), "0");
    EXPECT_EQ(Smd("DRVMSG", "msgWorking"), "0");
}

TEST_F(WindowFrameTest, ExitRemovesTheIconAndLeavesTheAnswerKeysAlone) {
    Start();
    // Command 32774 ends the window, removes the icon and writes STMreaddata 0. msgWorking keeps
    // the 1 from initialisation, and msgResult is not written.
    dialog.Dispatch(Command(32774));
    EXPECT_TRUE(dialog.Ended());
    EXPECT_FALSE(view.trayIcon);
    EXPECT_EQ(Smd("DRVMSG", "STMreaddata"), "0");
    EXPECT_EQ(Smd("DRVMSG", "msgWorking"), "1");
    EXPECT_EQ(Smd("DRVMSG", "msgResult"), "<missing>");
    // Nothing after the end reaches the window.
    const std::size_t calls = view.calls.size();
    dialog.Dispatch(Command(32776));
    EXPECT_EQ(view.calls.size(), calls);
}

TEST_F(WindowFrameTest, MinimizeHidesAndADoubleClickBringsItBackAtTheCorner) {
    Start();
    view.ShowMinimized();
    // The minimized window is hidden. The position is zeroed so that 574 after the double click
    // shows it was placed again.
    dialog.Dispatch({Event::Kind::Minimized, 0});
    EXPECT_EQ(view.state, FakeView::State::Hidden);
    view.x = view.y = 0;
    dialog.Dispatch({Event::Kind::TrayMouse, Event::kTrayDoubleClick});
    EXPECT_EQ(view.state, FakeView::State::Shown);
    EXPECT_EQ(view.x, 574);
    EXPECT_EQ(dialog.m_bUserOpened, 1);
    // A right click opens the tray menu once, and any other tray mouse kind opens none.
    dialog.Dispatch({Event::Kind::TrayMouse, Event::kTrayRightClick});
    EXPECT_EQ(view.trayMenus, 1);
    dialog.Dispatch({Event::Kind::TrayMouse, Event::kTrayOther});
    EXPECT_EQ(view.trayMenus, 1);
}

TEST_F(WindowFrameTest, OpenShowsAndPlacesWithoutMarkingItUserOpened) {
    Start();
    dialog.Dispatch({Event::Kind::Close, 0});
    // After Close, command 32776 shows the window but leaves m_bUserOpened at 0. Command 1401
    // changes nothing.
    dialog.Dispatch(Command(32776));
    EXPECT_EQ(view.state, FakeView::State::Shown);
    EXPECT_EQ(dialog.m_bUserOpened, 0);
    dialog.Dispatch(Command(1401));  // a click on the picture does nothing
    EXPECT_EQ(view.state, FakeView::State::Shown);
}

// Without a notification area a hidden window could not come back: closing and minimizing
// leave it on the task bar, and a new error or warning is told as a desktop notification.
TEST_F(WindowFrameTest, WithoutATrayTheWindowStaysReachable) {
    // With no tray, Close and minimizing both leave the window minimized. A new jam shows it with
    // one notification, and the same jam at the next poll adds none.
    view.trayAvailable = false;
    Start();
    dialog.Dispatch({Event::Kind::Close, 0});
    EXPECT_EQ(view.state, FakeView::State::Minimized);
    dialog.Dispatch({Event::Kind::Minimized, 0});
    EXPECT_EQ(view.state, FakeView::State::Minimized);
    Write(context.m_szMessageFile, "FW_MSG", "V_FEED_JAM", "Paper jam");
    PrinterSays({44113});
    dialog.Poll();
    EXPECT_EQ(view.state, FakeView::State::Shown);
    EXPECT_EQ(view.notifications, std::vector<std::string>{"Paper jam"});
    dialog.Poll();  // the same jam: told once
    EXPECT_EQ(view.notifications.size(), 1u);
    dialog.Dispatch({Event::Kind::NotificationClicked, 0});
    EXPECT_EQ(view.state, FakeView::State::Shown);
}

TEST_F(WindowFrameTest, TheIconComesBackWhenATrayAppearsAgain) {
    Start();
    // The icon is cleared by hand. A TrayPresence event adds it back, but only until the exit
    // command, 32774, has ended the window.
    view.trayIcon = false;  // the panel restarted
    dialog.Dispatch({Event::Kind::TrayPresence, 1});
    EXPECT_TRUE(view.trayIcon);
    dialog.Dispatch(Command(32774));
    dialog.Dispatch({Event::Kind::TrayPresence, 1});
    EXPECT_FALSE(view.trayIcon);
}

TEST_F(WindowFrameTest, ASignalLeavesAsExitDoes) {
    Start();
    // A Stop event is expected to end the window, remove the icon and write STMreaddata 0, like
    // command 32774.
    dialog.Dispatch({Event::Kind::Stop, 0});
    EXPECT_TRUE(dialog.Ended());
    EXPECT_FALSE(view.trayIcon);
    EXPECT_EQ(Smd("DRVMSG", "STMreaddata"), "0");
}

TEST_F(WindowFrameTest, RecordStatusCommandWrites49) {
    // Returns 1 and writes msgCmd 49.
    EXPECT_EQ(dialog.RecordStatusCommand(), 1);
    EXPECT_EQ(Smd("DRVMSG", "msgCmd"), "49");
}

TEST_F(WindowFrameTest, TheDailyResetWritesOnANewDayOnly) {
    SetSmd("DRVSET", "TonerLow", "1");
    SetSmd("DRVSET", "PopupOrder", "3");
    // On a new date the reset writes Year, Month and Day, then TonerLow 0 and PopupOrder 0. Their
    // first appearances in the trace must follow this order.
    clock.today = {2024, 3, 9};
    dialog.DailyReset();
    EXPECT_EQ(Smd("DRVSET", "Year"), "2024");
    EXPECT_EQ(Smd("DRVSET", "Month"), "3");
    EXPECT_EQ(Smd("DRVSET", "Day"), "9");
    EXPECT_EQ(Smd("DRVSET", "TonerLow"), "0");
    EXPECT_EQ(Smd("DRVSET", "PopupOrder"), "0");
    const std::string trace = Trace();
    const auto at = [&](const char* key) {
        return trace.find(std::string("\"key\":\"") + key + "\"");
    };
    EXPECT_LT(at("Year"), at("Month"));
    EXPECT_LT(at("Month"), at("Day"));
    EXPECT_LT(at("Day"), at("TonerLow"));
    EXPECT_LT(at("TonerLow"), at("PopupOrder"));

    // TonerLow is set back to 1 and a second reset runs on the same day. The SMD file must come
    // out byte for byte unchanged, so nothing is rewritten.
    SetSmd("DRVSET", "TonerLow", "1");
    const std::string before = testsupport::ReadFile(context.m_szSmdFile);
    dialog.DailyReset();
    EXPECT_EQ(testsupport::ReadFile(context.m_szSmdFile), before);
}

TEST_F(WindowFrameTest, ThePictureFollowsTheRowAndAFailedAuthentication) {
    // Network build: row 30 is Error, row 7 is Warning, and auth state 255 on row 2 stays Normal.
    // USB build: auth state 255 on row 2 gives Error, auth state 1 gives Normal, and row 17 gives
    // Normal.
    const struct {
        Build build;
        int row;
        int authState;
        monitor::Picture picture;
    } cases[] = {
        {Build::Network, 30, 0, monitor::Picture::Error},
        {Build::Network, 7, 0, monitor::Picture::Warning},
        {Build::Network, 2, 255, monitor::Picture::Normal},
        {Build::Usb, 2, 255, monitor::Picture::Error},
        {Build::Usb, 2, 1, monitor::Picture::Normal},
        {Build::Usb, 17, 0, monitor::Picture::Normal},
    };
    for (const auto& c : cases) {
        MonitorFixture f(c.build);
        // The row is set directly, without a poll, so PictureFor depends only on the row, the auth
        // state and the build.
        f.dialog.m_nRow = static_cast<std::int16_t>(c.row);
        f.globals.g_nAuthState = c.authState;
        EXPECT_EQ(f.dialog.PictureFor(), c.picture) << c.row << " " << c.authState;
    }
}

}  // namespace
