// A bare X server without a window manager: nothing frames the window, minimizes it or keeps a
// work area, and the window must still come up whole at the bottom-right corner of the screen.
#include "x11/StatusWindowTest.h"
#include "x11/Wait.h"

namespace x11 {
namespace {

class NoWindowManager : public StatusWindowTest {
  protected:
    NoWindowManager() : StatusWindowTest(XSession::WindowManager::None) {}
};

TEST_F(NoWindowManager, TheIconOpensTheWindowWholeAtTheBottomRightOfTheScreen) {
    StartTray();
    StartPrinter(Program::Network, "[*status]\nreply = Status=Ready CODE=10001\\r\\n\n");
    StartMonitor(Program::Network);
    ASSERT_TRUE(WaitTrayIcon()) << "the icon was not embedded in trayer's panel";
    ASSERT_TRUE(WaitStartedIntoTray());
    Shot("in-the-tray");

    DoubleClickTray();
    ASSERT_TRUE(WaitShown(5)) << "the double click did not bring the window back";
    EXPECT_EQ(WmState(m_x, Dialog()), "") << "a window manager took the window";
    Pause(1.5);  // past the face's next look at the frame
    ExpectAtBottomRight();
    ExpectPicture(Shot("opened-ready"), "status-normal");
    EXPECT_EQ(EndMonitor(), 0);
}

// Nothing can minimize the window either, so where the rules would put it on the task bar it
// stays up: placed before it was ever mapped, and again by the jam's pop-up.
TEST_F(NoWindowManager, WithoutATrayTheWindowStaysUpAtTheBottomRightAndShowsTheJam) {
    StartPrinter(Program::Network,
                 "[*status]\n"
                 "from = 0s\nreply = Status=Ready CODE=10001\\r\\n\n"
                 "from = 8s\nreply = Status=PaperJam CODE=44113\\r\\n\n");
    StartMonitor(Program::Network);
    ASSERT_TRUE(WaitShown(15));
    ASSERT_TRUE(WaitUntil([&] { return Traced(R"("event":"minimize")") > 0; }, 10));
    Pause(1.5);
    EXPECT_TRUE(Viewable()) << "a window without a window manager went away";
    ExpectAtBottomRight();
    ExpectPicture(Shot("ready"), "status-normal");

    ASSERT_TRUE(WaitUntil([&] { return Traced(R"("code":44113)") > 0; }, 15)) << "no jam";
    Pause(1.5);
    ExpectAtBottomRight();
    ExpectPicture(Shot("jam"), "status-error");
    EXPECT_EQ(EndMonitor(), 0);
}

}  // namespace
}  // namespace x11
