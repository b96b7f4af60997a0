// One print job from start to end on the real window: a job prints, the paper jams, the window
// pops up on top with the job's buttons, the user cancels the job by its mnemonic, the printer
// hears it, and once the printer is ready the window goes back to the tray.
#include "x11/StatusWindowTest.h"
#include "x11/Wait.h"

namespace x11 {
namespace {

class JobStory : public StatusWindowTest {};

// The driver sends nothing meanwhile (msgSending 0), or the window would not ask the printer.
constexpr const char* kJammedJob =
    "[*status]\n"
    "from = 0s\nreply = Status=Ready CODE=10001\\r\\n\n"
    "from = 7s\nreply = Status=PaperJam CODE=44113\\r\\n\n"
    "from = 19s\nreply = Status=Ready CODE=10001\\r\\n\n"
    "[*job]\n"
    "from = 0s\nprinting = 1\nsending = 0\n"
    "from = 19s\nprinting = 0\n";

TEST_F(JobStory, AJamPopsUpOnTopTheUserCancelsThePrinterHearsItAndReadyHidesTheWindow) {
    StartTray();
    StartPrinter(Program::Network, kJammedJob, true);
    StartMonitor(Program::Network);
    ASSERT_TRUE(WaitTrayIcon());
    ASSERT_TRUE(WaitStartedIntoTray());
    Shot("printing-in-the-tray");

    // The jam.
    ASSERT_TRUE(WaitShown(15)) << "the jam did not pop the window up";
    EXPECT_TRUE(WaitUntil([&] { return HasNetWmState(m_x, Dialog(), "_NET_WM_STATE_ABOVE"); }, 5))
        << "the jam's window is not on top";
    EXPECT_EQ(Traced(R"("code":44113,)"),
              Traced(R"("1424":true,"1425":false,"1426":true,"1427":false})"));
    ExpectAtBottomRight();
    ExpectPicture(Shot("jam-on-top"), "status-error");

    // Cancel, by its mnemonic (取消打印&l).
    ASSERT_EQ(m_sim->Count("CancelJob?"), 0);
    Press("alt+l");
    // The answer is written once the exchange is over.
    EXPECT_TRUE(WaitUntil([&] { return Msg("msgResult") == "68"; }, 5));
    const int cancels = m_sim->Count("CancelJob?");
    EXPECT_GT(cancels, 0) << "the printer never heard the cancel";
    EXPECT_EQ(Msg("msgRun"), "0");
    // The printer is still jammed: the window stays.
    EXPECT_TRUE(Viewable());
    Shot("cancelled-still-jammed");

    // Ready again: the window takes the ready state and goes to the tray.
    const int readyBefore = Traced(R"("event":"present","row":2,)");
    ASSERT_TRUE(WaitHidden(20)) << "ready did not put the window away";
    EXPECT_GT(Traced(R"("event":"present","row":2,)"), readyBefore);
    Shot("ready-in-the-tray");
    DoubleClickTray();
    ASSERT_TRUE(WaitShown(5));
    ExpectPicture(Shot("ready-opened"), "status-normal");
    EXPECT_EQ(m_sim->Count("CancelJob?"), cancels) << "the cancel went out again";
    EXPECT_EQ(EndMonitor(), 0);
}

}  // namespace
}  // namespace x11
