// What the buttons, Close, OK and Cancel hand back to the driver in DRVMSG.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "monitor/DialogRunner.h"
#include "monitor/StatusTable.h"
#include "support/MonitorFixture.h"

namespace {

using monitor::CMonitorDlg;
using monitor::Event;
using monitortest::MonitorFixture;
using testsupport::FakeView;

// Each test gets the fixture's dialog, channel, view, trace and SMD helpers directly, and starts
// from the state SetUp builds.
class JobControlTest : public testing::Test, public MonitorFixture {
  protected:
    void SetUp() override {
        // DRVSPA Printing 1, DRVMSG msgCode 10023 and a printer answering 44113 are all in place
        // before OnInitDialog, so every click below acts on an initialised dialog that sees a
        // printing job.
        SetSmd("DRVSPA", "Printing", "1");
        SetSmd("DRVMSG", "msgCode", "10023");
        PrinterSays({44113});
        dialog.OnInitDialog();
    }
    // Sends the click as a Command event through Dispatch, the same entry point the runner feeds,
    // rather than calling a handler method directly.
    void Click(int id) { dialog.Dispatch({Event::Kind::Command, id}); }
};

TEST_F(JobControlTest, CancelWhileTheDriverSendsAnswers4AndSendsNothing) {
    // With msgSending set, the expected answer is 4 and no CancelJob? query is written. The log is
    // cleared first, so Asked counts only what the click itself sends.
    SetSmd("DRVMSG", "msgSending", "1");
    channel.written.clear();
    Click(1426);
    EXPECT_EQ(Smd("DRVMSG", "msgResult"), "4");
    EXPECT_EQ(Smd("DRVMSG", "msgRun"), "0");
    EXPECT_EQ(Smd("DRVMSG", "msgCode"), "10001");
    EXPECT_EQ(Asked("CancelJob?"), 0);
}

TEST_F(JobControlTest, CancelSendsCancelJobThreeTimesThenAnswers68) {
    // The printer now answers 1. The click is expected to write CancelJob? three times, answer 68
    // and reset msgCode from SetUp's 10023 to 10001.
    PrinterSays({1});
    channel.written.clear();
    Click(1426);
    EXPECT_EQ(Asked("CancelJob?"), 3);
    EXPECT_EQ(Smd("DRVMSG", "msgResult"), "68");
    EXPECT_EQ(Smd("DRVMSG", "msgRun"), "0");
    EXPECT_EQ(Smd("DRVMSG", "msgCode"), "10001");
    // The immediate poll shows what the printer is now.
    EXPECT_NE(channel.written.back(), "CancelJob?");
}

TEST_F(JobControlTest, ASilentPrinterStillGets68) {
    // Four empty answers mean no query gets a reply. The answer is still 68, so it does not depend
    // on the printer responding.
    channel.answers = {std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    Click(1426);
    EXPECT_EQ(Smd("DRVMSG", "msgResult"), "68");
}

TEST_F(JobControlTest, ContinueInTheAlertVariantEndsTheWindowWithoutResettingTheCode) {
    // Setting m_bAlert selects the alert variant. Here button 1424 ends the window and leaves
    // msgCode at the 10023 that SetUp wrote.
    dialog.m_bAlert = 1;
    Click(1424);
    EXPECT_EQ(Smd("DRVMSG", "msgResult"), "0");
    EXPECT_EQ(Smd("DRVMSG", "msgRun"), "0");
    EXPECT_EQ(Smd("DRVMSG", "msgWorking"), "0");
    EXPECT_EQ(Smd("DRVMSG", "msgCode"), "10023");
    EXPECT_TRUE(dialog.Ended());
}

TEST_F(JobControlTest, ContinueInTheMonitorVariantResetsTheCodeAndPollsAtOnce) {
    // In the monitor variant, button 1425 answers 0, resets the code to 10001 and writes at least
    // one query at once, but the window stays open.
    PrinterSays({10023});
    channel.written.clear();
    Click(1425);
    EXPECT_EQ(Smd("DRVMSG", "msgResult"), "0");
    EXPECT_EQ(Smd("DRVMSG", "msgCode"), "10001");
    EXPECT_FALSE(channel.written.empty());
    EXPECT_FALSE(dialog.Ended());
}

TEST_F(JobControlTest, CloseTwiceAfterContinueKeepsTheAnswerAndWritesTheFlagsEachTime) {
    Click(1424);
    // msgResult is set to 0 after the click. Before each of the two Closes, msgWorking and msgRun
    // are set to "x", so reading 0 afterwards shows that Close wrote them on that pass too.
    SetSmd("DRVMSG", "msgResult", "0");
    for (int i = 0; i < 2; ++i) {
        SetSmd("DRVMSG", "msgWorking", "x");
        SetSmd("DRVMSG", "msgRun", "x");
        dialog.Dispatch({Event::Kind::Close, 0});
        EXPECT_EQ(Smd("DRVMSG", "msgResult"), "0");
        EXPECT_EQ(Smd("DRVMSG", "msgWorking"), "0");
        EXPECT_EQ(Smd("DRVMSG", "msgRun"), "0");
    }
}

TEST_F(JobControlTest, CloseWithoutAnAnswerAnswers0Once) {
    // With no earlier click, Close writes result 0 and m_bAnswered becomes 1.
    dialog.Dispatch({Event::Kind::Close, 0});
    EXPECT_EQ(Smd("DRVMSG", "msgResult"), "0");
    EXPECT_EQ(dialog.m_bAnswered, 1);
}

TEST_F(JobControlTest, EscAfterCancelOverwritesTheAnswerWith0) {
    PrinterSays({1});
    Click(1426);
    EXPECT_EQ(Smd("DRVMSG", "msgResult"), "68");
    // The Cancel event after the 68 answer writes 0 over it and ends the window.
    dialog.Dispatch({Event::Kind::Cancel, 0});
    EXPECT_EQ(Smd("DRVMSG", "msgResult"), "0");
    EXPECT_TRUE(dialog.Ended());
}

// A long title would have kept the original's OK from ending the window; here OK always ends it.
TEST_F(JobControlTest, OkEndsTheWindowWhateverTheTitle) {
    // A 300-character title.
    dialog.m_strTitle = std::string(300, 'T');
    dialog.OnOK();
    EXPECT_TRUE(dialog.Ended());
    EXPECT_EQ(Smd("DRVMSG", "msgWorking"), "0");
}

// After a Close, the unchanged state of a printing job is not presented again for nine polls.
TEST_F(JobControlTest, AfterACloseTheHoldOffSkipsNinePolls) {
    // Worked count: two Closes bring the hold-off to 2. Nine polls then add no present event, the
    // tenth adds one and leaves m_nHoldOff at 0, and the eleventh presents again.
    dialog.Dispatch({Event::Kind::Close, 0});  // hold-off 0 -> 1
    dialog.Dispatch({Event::Kind::Close, 0});  // 1 -> 2
    // Counts occurrences of "event":"present" in the trace. Moving at one past each match keeps
    // the next find from returning the same occurrence.
    const auto presented = [&] {
        const std::string trace = Trace();
        int n = 0;
        for (std::size_t at = 0; (at = trace.find("\"event\":\"present\"", at)) != std::string::npos;
             ++at) {
            ++n;
        }
        return n;
    };
    const int before = presented();
    for (int poll = 1; poll <= 9; ++poll) dialog.Poll();
    EXPECT_EQ(presented(), before);
    dialog.Poll();
    EXPECT_EQ(presented(), before + 1);
    EXPECT_EQ(dialog.m_nHoldOff, 0);
    dialog.Poll();  // printing, unchanged, no hold-off: presented at every poll
    EXPECT_EQ(presented(), before + 2);
}

// The branches keyed on a status code stay dormant: no row of the table has their codes.
TEST_F(JobControlTest, TheCodeKeyedBranches) {
    // Each case gives a handler, a code, the string RunCodeBranch should return, and the query
    // expected three times, or nullptr.
    const struct {
        CMonitorDlg::Handler handler;
        int code;
        const char* answer;
        const char* command;  // sent three times, or nullptr
    } cases[] = {
        {CMonitorDlg::Handler::Continue, 2008, "1", "MismatchPageAdd?"},
        {CMonitorDlg::Handler::Continue, 3026, "1", "MismatchPageAdd?"},
        {CMonitorDlg::Handler::Continue, 3076, "1", "ContinuePrint?"},
        {CMonitorDlg::Handler::Continue, 6379, "0", "RetryCurrentPage?"},
        {CMonitorDlg::Handler::ContinueWarn, 3019, "0", "RetryCurrentPage?"},
        {CMonitorDlg::Handler::ContinueWarn, 6338, "2", nullptr},
        {CMonitorDlg::Handler::ContinueWarn, 3076, "", nullptr},
        {CMonitorDlg::Handler::CancelJob, 3026, "8", "MismatchPageDelete?"},
        {CMonitorDlg::Handler::Cancel, 2008, "8", "MismatchPageDelete?"},
        {CMonitorDlg::Handler::CloseWindow, 2008, "", nullptr},
        {CMonitorDlg::Handler::Continue, 44113, "", nullptr},
    };
    // Before each case the log is cleared and the printer answers 1, so Asked counts only that
    // branch's queries. A nullptr command is also checked by expecting nothing written at all.
    for (const auto& c : cases) {
        channel.written.clear();
        PrinterSays({1});
        EXPECT_EQ(dialog.RunCodeBranch(c.handler, c.code), c.answer) << c.code;
        EXPECT_EQ(Asked(c.command ? c.command : "-"), c.command ? 3 : 0) << c.code;
        if (!c.command) {
            EXPECT_TRUE(channel.written.empty()) << c.code;
        }
    }
    // No table row may carry any of the case codes. 44113 is exempt because it is a table code,
    // used here to show that Continue on it returns "" and sends nothing.
    for (const auto& row : monitor::kStatusTable) {
        for (const auto& c : cases) {
            if (c.code != 44113) {
                EXPECT_NE(row.code, c.code);
            }
        }
    }
}

TEST_F(JobControlTest, ClosingOnTheTonerLowCodeAcknowledgesTodaysReminder) {
    // With TonerLow at 0: mode 1 with CloseWindow on 2006 leaves it at 0, and mode 2 with
    // CancelJob on 6206 sets it to 1. Both branches return "".
    SetSmd("DRVSET", "TonerLow", "0");
    dialog.m_nTonerLowMode = 1;
    EXPECT_EQ(dialog.RunCodeBranch(CMonitorDlg::Handler::CloseWindow, 2006), "");
    EXPECT_EQ(Smd("DRVSET", "TonerLow"), "0");
    dialog.m_nTonerLowMode = 2;
    EXPECT_EQ(dialog.RunCodeBranch(CMonitorDlg::Handler::CancelJob, 6206), "");
    EXPECT_EQ(Smd("DRVSET", "TonerLow"), "1");
}

// The runner takes the events one at a time in their order, and does not queue a second tick
// of a timer whose first is still waiting.
TEST_F(JobControlTest, TheRunnerTakesEventsInOrderOneAtATime) {
    // A separate fixture whose dialog has not been initialised, so the runner does the
    // initialisation itself.
    MonitorFixture f;
    f.PrinterSays({10001});
    monitor::DialogRunner runner(f.dialog);
    // All five events are posted before Start. Of the three 101 ticks, only one is expected to
    // run.
    runner.Post({Event::Kind::Timer, 101});
    runner.Post({Event::Kind::Timer, 101});
    runner.Post({Event::Kind::Timer, 101});
    runner.Post({Event::Kind::Command, 32776});
    runner.Post({Event::Kind::Cancel, 0});
    runner.Start();
    // Waits at most 500 × 2 ms, one second, for the dialog to end before Finish joins the runner.
    for (int i = 0; i < 500 && !f.dialog.Ended(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    runner.Finish();
    ASSERT_TRUE(f.dialog.Ended());
    // The initialisation's exchange, one poll's (the other ticks were not queued), then Open
    // and Cancel.
    EXPECT_EQ(f.channel.written.size(), 2u);
    // The last three view calls, expected as hide, show, move.
    const std::vector<std::string> last(f.view.calls.end() - 3, f.view.calls.end());
    EXPECT_EQ(last, (std::vector<std::string>{"hide", "show", "move"}));  // poll, then Open
    EXPECT_TRUE(f.view.ended);
}

}  // namespace
