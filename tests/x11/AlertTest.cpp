// The alert mode ("ALE"): the window the driver opens on a printer's error ends by itself once
// the printer is ready again, and answers the driver as it goes.
#include "x11/StatusWindowTest.h"
#include "x11/Wait.h"

namespace x11 {
namespace {

class Alert : public StatusWindowTest {};

TEST_F(Alert, TheWindowShowsTheJamAndEndsByItselfWhenThePrinterIsReady) {
    StartTray();
    StartPrinter(Program::Network,
                 "[*status]\n"
                 "from = 0s\nreply = Status=PaperJam CODE=44113\\r\\n\n"
                 "from = 8s\nreply = Status=Ready CODE=10001\\r\\n\n");
    StartMonitor(Program::Network, "ALE");
    ASSERT_TRUE(WaitShown(15));
    EXPECT_TRUE(WaitTrayIcon());
    ExpectAtBottomRight();
    ExpectPicture(Shot("jam"), "status-error");
    for (const char* key : {"msgResult", "msgRun"}) SetMsg(key, "9");

    ASSERT_TRUE(m_monitor);
    EXPECT_EQ(m_monitor->Wait(20), 0) << "the alert outlived the jam";
    m_monitor.reset();
    EXPECT_EQ(Msg("msgResult"), "0");
    EXPECT_EQ(Msg("msgRun"), "0");
    EXPECT_EQ(Msg("msgWorking"), "0");
    EXPECT_FALSE(TrayIcon()) << "the icon outlived the program";
    Shot("ended");
}

}  // namespace
}  // namespace x11
