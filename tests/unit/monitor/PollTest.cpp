// The poll: where the status code comes from, which row it selects, and how the window pops
// up, hides and presents it.
#include <gtest/gtest.h>

#include "monitor/StatusTable.h"
#include "platform/CodePage.h"
#include "support/MonitorFixture.h"

namespace {

using monitor::Event;
using monitortest::MonitorFixture;
using testsupport::FakeView;
using transport::Build;

// Start feeds the given codes, by default only 10001, and then initialises. Tests that need
// another printer state call PrinterSays again afterwards.
class PollTest : public testing::Test, public MonitorFixture {
  protected:
    // A window whose initial refresh saw a ready printer; the tests go on from there.
    void Start(std::initializer_list<int> codes = {10001}) {
        PrinterSays(codes);
        dialog.OnInitDialog();
    }
};

TEST_F(PollTest, AReadyPrinterHidesTheWindowAtEveryPollUnlessTheUserOpenedIt) {
    // The first poll on a ready printer hides the window. After the tray double click, two further
    // polls leave it shown.
    Start();
    dialog.Poll();
    EXPECT_EQ(view.state, FakeView::State::Hidden);
    dialog.Dispatch({Event::Kind::TrayMouse, Event::kTrayDoubleClick});
    dialog.Poll();
    dialog.Poll();
    EXPECT_EQ(view.state, FakeView::State::Shown);
    // The menu's Open does not count as the user opening it: the next poll hides it.
    dialog.Dispatch({Event::Kind::Close, 0});
    dialog.Dispatch({Event::Kind::Command, 32776});
    EXPECT_EQ(view.state, FakeView::State::Shown);
    dialog.Poll();
    EXPECT_EQ(view.state, FakeView::State::Hidden);
}

TEST_F(PollTest, AJamPopsUpOnceInRedAndANewJamPopsUpAgain) {
    Start();
    // No job is printing and the message file has a V_FEED_JAM text. Code 44113 selects row 30:
    // error picture, all four buttons off, the title line "Paper jam" and the tray error mark.
    SetSmd("DRVSPA", "Printing", "0");
    Write(context.m_szMessageFile, "FW_MSG", "V_FEED_JAM", "Paper jam");
    PrinterSays({44113});
    dialog.Poll();
    EXPECT_EQ(view.state, FakeView::State::Shown);
    EXPECT_EQ(dialog.m_nRow, 30);
    EXPECT_EQ(view.picture, monitor::Picture::Error);
    EXPECT_EQ(view.buttons, (monitor::Buttons{false, false, false, false}));
    EXPECT_EQ(view.texts.title, "Paper jam\r\n");
    EXPECT_EQ(view.tray.mark, monitor::TrayState::Mark::Error);
    // After Close the same jam stays hidden at the next poll. Code 44114 selects row 31 and shows
    // the window again.
    dialog.Dispatch({Event::Kind::Close, 0});
    dialog.Poll();
    EXPECT_EQ(view.state, FakeView::State::Hidden);
    PrinterSays({44114});
    dialog.Poll();
    EXPECT_EQ(view.state, FakeView::State::Shown);
    EXPECT_EQ(dialog.m_nRow, 31);
}

TEST_F(PollTest, WhileAJobPrintsAnErrorShowsItsButtonsOnTopAndAWarningItsOwnNotOnTop) {
    Start();
    // While a job prints, 44113 gives buttons 1424 and 1426 and topmost, and the trace records the
    // same four button states. Code 10209 gives 1425 and 1426 without topmost.
    SetSmd("DRVSPA", "Printing", "1");
    PrinterSays({44113});
    dialog.Poll();
    EXPECT_EQ(view.buttons, (monitor::Buttons{true, false, true, false}));
    EXPECT_TRUE(view.topmost);
    EXPECT_NE(Trace().find(R"("buttons":{"1424":true,"1425":false,"1426":true,"1427":false},"topmost":true})"),
              std::string::npos);
    PrinterSays({10209});
    dialog.Poll();
    EXPECT_EQ(view.buttons, (monitor::Buttons{false, true, true, false}));
    EXPECT_FALSE(view.topmost);
}

TEST_F(PollTest, TheLastRecordDecides) {
    // Each case uses a fresh fixture initialised on 10001, so rows do not carry over. The final
    // record decides: {10001, 44113} gives 30, and {44113, 10001} gives 2. With {44113, 12345} the
    // expected row 2 is the row the initialisation left, not 44113's 30.
    const struct {
        std::initializer_list<int> codes;
        int row;
    } cases[] = {{{10001, 44113}, 30}, {{44113, 10001}, 2}, {{44113, 12345}, 2}};
    for (const auto& c : cases) {
        MonitorFixture f;
        f.PrinterSays({10001});
        f.dialog.OnInitDialog();
        f.PrinterSays(c.codes);
        f.dialog.Poll();
        EXPECT_EQ(f.dialog.m_nRow, c.row);
    }
}

TEST_F(PollTest, TheDriverSendingShowsPrintingWithoutAskingThePrinter) {
    Start();
    // With msgSending set, the poll selects kRowPrinting and writes nothing to the printer.
    SetSmd("DRVMSG", "msgSending", "1");
    channel.written.clear();
    dialog.Poll();
    EXPECT_EQ(dialog.m_nRow, monitor::kRowPrinting);
    EXPECT_TRUE(channel.written.empty());
}

// The USB build's refresh reads the sending flag from the printer list file, not the SMD file.
TEST(PollUsb, SendingCountsInThePrinterListFileOnly) {
    // USB build with IdenRet 0 and an identity, so authentication passes. msgSending in the SMD
    // file leaves the row at Ready, while the same key in the printer list file gives Printing.
    MonitorFixture f(Build::Usb);
    f.SetSmd("DRVMSG", "IdenRet", "0");
    f.SetSmd("DRVMSG", "Iden", "417730ABCDQVT123");
    f.PrinterSays({10001});
    f.dialog.OnInitDialog();
    f.SetSmd("DRVMSG", "msgSending", "1");
    f.dialog.Poll();
    EXPECT_EQ(f.dialog.m_nRow, monitor::kRowReady);
    f.Write(f.context.m_szPrinterListFile, "DRVMSG", "msgSending", "1");
    f.dialog.Poll();
    EXPECT_EQ(f.dialog.m_nRow, monitor::kRowPrinting);
}

TEST_F(PollTest, TheAlertEndsOnceTheDriverIsSending) {
    // In alert mode, a driver already sending at initialisation ends the window at once: result 0
    // and no timer left running.
    dialog.m_bAlert = 1;
    SetSmd("DRVMSG", "msgSending", "1");
    PrinterSays({44113});
    dialog.OnInitDialog();
    EXPECT_TRUE(dialog.Ended());
    EXPECT_EQ(Smd("DRVMSG", "msgResult"), "0");
    EXPECT_TRUE(view.timers.empty());
}

TEST_F(PollTest, TheAlertEndsWhenTheSameJamClearsButTheMonitorDoesNot) {
    // The same sequence, 44113 then 10001, is run twice. The alert ends, but a second fixture in
    // the default monitor mode stays open.
    dialog.m_bAlert = 1;
    Start({44113});
    EXPECT_FALSE(dialog.Ended());
    PrinterSays({10001});
    dialog.Poll();
    EXPECT_TRUE(dialog.Ended());
    MonitorFixture monitor;
    monitor.PrinterSays({44113});
    monitor.dialog.OnInitDialog();
    monitor.PrinterSays({10001});
    monitor.dialog.Poll();
    EXPECT_FALSE(monitor.dialog.Ended());
}

TEST_F(PollTest, DriverCodesAreTakenWithoutAskingThePrinter) {
    // Each case initialises on 10209, which selects row 7. It then sets msgCode and the two
    // TonerLow keys; asks says whether the poll should still query the printer.
    const struct {
        const char* name;
        int code;
        const char* preference;  // DRVDRV TonerLow
        const char* given;       // DRVSET TonerLow
        bool asks;
    } cases[] = {
        {"a driver code", 3016, "2", "0", false},
        {"toner low, reminder wanted and not given", 2006, "2", "0", false},
        {"toner low, reminder given today", 2006, "2", "1", true},
        {"toner low, reminder not wanted", 6206, "1", "0", true},
        {"not a driver code", 10001, "2", "0", true},
    };
    for (const auto& c : cases) {
        MonitorFixture f;
        f.PrinterSays({10209});
        f.dialog.OnInitDialog();
        f.SetSmd("DRVMSG", "msgCode", std::to_string(c.code));
        f.SetSmd("DRVDRV", "TonerLow", c.preference);
        f.SetSmd("DRVSET", "TonerLow", c.given);
        f.channel.written.clear();
        f.dialog.Poll();
        EXPECT_EQ(!f.channel.written.empty(), c.asks) << c.name;
        // The printer still answers 10209, so row 7 is expected in every case.
        EXPECT_EQ(f.dialog.m_nRow, 7) << c.name;  // a driver code has no row: unchanged
    }
}

TEST_F(PollTest, AChangedMonitorTimeRestartsThePollTimerOnceWithTheSamePeriod) {
    // MonitorTime becomes 10, yet across two polls the timer restarts only once and timer 101
    // keeps its 3000 ms period.
    Start();
    const int starts = view.timerStarts;
    SetSmd("DRVDRV", "MonitorTime", "10");
    dialog.Poll();
    dialog.Poll();
    EXPECT_EQ(view.timerStarts, starts + 1);
    EXPECT_EQ(view.timers[101], 3000);
}

TEST_F(PollTest, WithoutAPortTheWindowShowsNothingUnlessAJobPrints) {
    // With port 0, initialisation leaves row 0, writes nothing and leaves the title empty.
    dialog.m_nPortNumber = 0;
    Start();
    EXPECT_EQ(dialog.m_nRow, 0);
    EXPECT_TRUE(channel.written.empty());
    EXPECT_EQ(view.texts.title, "");
}

TEST_F(PollTest, ALostNetworkPrinterShowsTheCommunicationErrorHidden) {
    Start();
    // The window is shown first, so Hidden afterwards comes from the poll. Two empty answers give
    // kRowCommError with the error picture, and the next answer of 10001 brings the row back to
    // Ready.
    view.ShowNormal();
    channel.answers = {std::nullopt, std::nullopt};
    dialog.Poll();
    EXPECT_EQ(dialog.m_nRow, monitor::kRowCommError);
    EXPECT_EQ(view.state, FakeView::State::Hidden);
    EXPECT_EQ(view.picture, monitor::Picture::Error);
    PrinterSays({10001});
    dialog.Poll();  // reconnects, asks again
    EXPECT_EQ(dialog.m_nRow, monitor::kRowReady);
}

// After a lost USB printer: the communication error, hidden; once it is found again, the first
// failed status check shows sleep, once.
TEST(PollUsb, ALostPrinterShowsSleepOnceAfterItIsFoundAgain) {
    MonitorFixture f(Build::Usb);
    f.SetSmd("DRVMSG", "IdenRet", "0");
    f.SetSmd("DRVMSG", "Iden", "417730ABCDQVT123");
    f.PrinterSays({10001});
    f.dialog.OnInitDialog();
    // One empty answer gives kRowCommError and sets g_bLinkLost. A reply without a result line
    // then gives kRowSleep. A second such reply clears g_bLinkLost and leaves the row at sleep.
    f.globals.g_bLinkLost = 0;
    f.channel.answers = {std::nullopt};
    f.dialog.Poll();
    EXPECT_EQ(f.dialog.m_nRow, monitor::kRowCommError);
    EXPECT_EQ(f.globals.g_bLinkLost, 1);
    f.channel.answers = {std::string("no result line\r\n")};  // found again, but no status
    f.dialog.Poll();
    EXPECT_EQ(f.dialog.m_nRow, monitor::kRowSleep);
    f.channel.answers = {std::string("no result line\r\n")};
    f.dialog.Poll();
    EXPECT_EQ(f.globals.g_bLinkLost, 0);
    EXPECT_EQ(f.dialog.m_nRow, monitor::kRowSleep);  // unchanged: the table as the exchange left it
}

TEST(PollUsb, TheAuthenticationDisplay) {
    // Each case sets or omits IdenRet and sets Iden, then calls ShowAuthentication. Texts are
    // compared after conversion from code page 936. An 80-character identity keeps only 56
    // characters after the prefix.
    const struct {
        const char* name;
        const char* idenRet;  // nullptr: missing
        std::string iden;
        int authState;
        const char* auth;
        std::string isolator;
        bool retries;
    } cases[] = {
        {"failed", "1", "", 255, "单向认证失败", "", true},
        {"missing means failed", nullptr, "", 255, "单向认证失败", "", true},
        {"an identity", "0", "417730ABCDQVT123", 0, "单向认证成功", "设备ID:417730ABCDQVT123", false},
        {"no identity", "0", " ", 1, "单向认证成功", "已连接隔离器", false},
        {"a long identity is cut to fit the line", "0", std::string(80, 'X'), 0, "单向认证成功",
         "设备ID:" + std::string(56, 'X'), false},
    };
    for (const auto& c : cases) {
        MonitorFixture f(Build::Usb);
        if (c.idenRet) f.SetSmd("DRVMSG", "IdenRet", c.idenRet);
        f.SetSmd("DRVMSG", "Iden", c.iden);
        // Timer 102 is started beforehand, so whether it still exists afterwards shows whether
        // ShowAuthentication kept the retry running.
        f.view.StartTimer(102, 120000);
        f.dialog.ShowAuthentication();
        EXPECT_EQ(f.globals.g_nAuthState, c.authState) << c.name;
        EXPECT_EQ(platform::Cp936ToUtf8(f.dialog.m_strAuth), c.auth) << c.name;
        EXPECT_EQ(platform::Cp936ToUtf8(f.dialog.m_strIsolator), c.isolator) << c.name;
        EXPECT_EQ(f.view.timers.count(102) == 1, c.retries) << c.name;
    }
}

// While the authentication failed the poll only probes the printer, and shows sleep while it
// is there.
TEST(PollUsb, AFailedAuthenticationOnlyProbes) {
    MonitorFixture f(Build::Usb);
    // With IdenRet 1, the poll writes no query and shows kRowSleep with the error picture. Once
    // the probe returns 0, m_bPresent drops to 0 and the row becomes kRowCommError.
    f.SetSmd("DRVMSG", "IdenRet", "1");
    f.PrinterSays({44113});
    f.dialog.OnInitDialog();
    f.channel.written.clear();
    f.dialog.Poll();
    EXPECT_TRUE(f.channel.written.empty());
    EXPECT_EQ(f.dialog.m_nRow, monitor::kRowSleep);
    EXPECT_EQ(f.view.picture, monitor::Picture::Error);
    f.channel.probe = 0;
    f.dialog.Poll();
    EXPECT_EQ(f.transport.m_bPresent, 0);
    EXPECT_EQ(f.dialog.m_nRow, monitor::kRowCommError);
}

TEST(PollNetwork, TheNetworkBuildShowsAFailedAuthenticationLine) {
    MonitorFixture f(Build::Network);
    // In the network build, the isolator line shows the failure text while IdenRet is 1 and
    // becomes empty on the first poll after it turns 0.
    f.SetSmd("DRVMSG", "IdenRet", "1");
    f.PrinterSays({10001});
    f.dialog.OnInitDialog();
    EXPECT_EQ(f.view.texts.isolator, "单向认证失败");
    f.SetSmd("DRVMSG", "IdenRet", "0");
    f.dialog.Poll();
    EXPECT_EQ(f.view.texts.isolator, "");
}

TEST(PollNetwork, ThreeSecondsAfterTheStartTheWindowGoesToTheTray) {
    MonitorFixture f(Build::Network);
    f.PrinterSays({10001});
    f.dialog.OnInitDialog();
    // The first timer 102 event after initialisation hides the window and removes timer 102.
    f.dialog.Dispatch({Event::Kind::Timer, 102});
    EXPECT_EQ(f.view.state, FakeView::State::Hidden);
    EXPECT_EQ(f.view.timers.count(102), 0u);
}

}  // namespace
