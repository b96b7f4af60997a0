// A printer that goes silent: the USB build's read waits 10 seconds for an answer, on the
// rules' own thread. The window must go on drawing meanwhile.
#include <signal.h>

#include "x11/PictureCheck.h"
#include "x11/StatusWindowTest.h"
#include "x11/Wait.h"

namespace x11 {
namespace {

class Silence : public StatusWindowTest {
  protected:
    // Lays another program's window over the dialog and takes it away again, so that the
    // dialog must draw the uncovered part itself (Xvfb keeps no copy of covered windows).
    void CoverAndUncover() {
        const Attributes dialog = WindowAttributes(m_x, Dialog());
        const std::string geometry =
            std::to_string(dialog.at.width) + "x" + std::to_string(dialog.at.height) + "+" +
            std::to_string(dialog.at.x - 40) + "+" + std::to_string(dialog.at.y - 40);
        std::optional<e2e::Process> cover;
        cover.emplace(m_x.Start("xmessage", {"-geometry", geometry, "covering the status window"}));
        const auto covering = [&] {
            for (const WindowNode& node : Tree(m_x)) {
                if (node.cls == "Xmessage" && WindowAttributes(m_x, node.id).viewable) return true;
            }
            return false;
        };
        ASSERT_TRUE(WaitUntil(covering, 10)) << "xmessage did not show";
        Shot("covered");
        cover.reset();
        ASSERT_TRUE(WaitUntil([&] { return !covering(); }, 10));
    }

    // The dialog as a screenshot shows it: the ready picture whole, within seconds.
    bool DrawnWithin(double seconds, const std::string& state) {
        return WaitUntil(
            [&] {
                const QImage shot = Shot(state);
                const Attributes a = WindowAttributes(m_x, Dialog());
                const QRect area(a.at.x, a.at.y, a.at.width, a.at.height);
                const FoundPicture found = FindPicture(shot, area, StatusPicture("status-normal"));
                return found.found && found.differing == 0;
            },
            seconds);
    }

    // Whether the monitor's read has given up waiting.
    bool ReadTimedOut() const { return Traced(R"("event":"timeout")") > 0; }
};

constexpr const char* kSilentMiddle =
    "[*status]\n"
    "from = 0s\nreply = Status=Ready CODE=10001\\r\\n\n"
    "from = 7s\nsilence\n"
    "from = 17s\nreply = Status=Ready CODE=10001\\r\\n\n";

TEST_F(Silence, TheWindowDrawsWhileTheRulesWaitForASilentPrinter) {
    StartTray();
    StartPrinter(Program::Usb, kSilentMiddle);
    StartMonitor(Program::Usb);
    ASSERT_TRUE(WaitTrayIcon());
    ASSERT_TRUE(WaitStartedIntoTray());
    DoubleClickTray();  // opened by the user: it stays while the printer is silent
    ASSERT_TRUE(WaitShown(5));

    // The first question the silence leaves unanswered: the rules now wait in the read.
    const auto waiting = [&] {
        for (const e2e::Simulator::Received& r : m_sim->Log()) {
            if (r.ms >= 7000 && r.command == "CheckStatus?") return true;
        }
        return false;
    };
    ASSERT_TRUE(WaitUntil(waiting, 15)) << "the silence never came";
    ASSERT_FALSE(ReadTimedOut());
    CoverAndUncover();
    EXPECT_TRUE(DrawnWithin(3, "uncovered-during-the-silence"))
        << "the window was not drawn again while the printer was silent";
    EXPECT_FALSE(ReadTimedOut()) << "too late: the read was over before the window was checked";
    EXPECT_TRUE(Viewable());

    // The read gives up, the printer answers again; the window stayed open throughout.
    EXPECT_TRUE(WaitUntil([&] { return ReadTimedOut(); }, 15));
    EXPECT_TRUE(Viewable());

    // The same check catches a window that cannot draw: with the whole program stopped, the
    // uncovered part stays as the cover left it until the program runs again.
    ASSERT_TRUE(m_monitor);
    m_monitor->Signal(SIGSTOP);
    CoverAndUncover();
    EXPECT_FALSE(DrawnWithin(0, "uncovered-while-stopped"));
    m_monitor->Signal(SIGCONT);
    EXPECT_TRUE(DrawnWithin(3, "uncovered-running-again"));
    EXPECT_EQ(EndMonitor(), 0);
}

}  // namespace
}  // namespace x11
