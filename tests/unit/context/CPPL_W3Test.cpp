/*
 * Unit tests of the printer context: the file paths it builds for each build, its starting
 * settings, how it prepares the exchange files, the STM flag it writes, and the exchanges behind
 * job control, status waits and status checks. Most tests build a ContextFixture over a scripted
 * channel, then read back what reached the channel, the sleeper and the profile files.
 */
#include "context/CPPL_W3.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/ProfileStore.h"
#include "support/ContextFixture.h"

namespace {

using testsupport::ContextFixture;
using transport::Build;

TEST(PrinterContext, BuildsThePathsOfEachBuild) {
    ContextFixture usb(Build::Usb);
    const std::string pf = usb.folders.ProgramFiles();
    EXPECT_EQ(usb.context.m_szSmdFile, pf + "/VELM/KMX4410RS/KMX4410RS_SMD.DAT");
    EXPECT_EQ(usb.context.m_szPrinterListFile, pf + "/VELM/VELMPRINTER.DAT");
    EXPECT_EQ(usb.context.m_szMessageFile, usb.folders.PrinterDriver() + "/3/KMX4410RS_RES.DAT");
    ContextFixture net(Build::Network);
    EXPECT_TRUE(net.context.m_szSmdFile.ends_with("/VELM/KMX4410RS/KMX4410RS_SMD_NET.DAT"));
    EXPECT_TRUE(net.context.m_szMessageFile.ends_with("/3/KMX4410RS_RES_NET.DAT"));
    EXPECT_EQ(net.context.m_szPrinterListFile, "");
}

TEST(PrinterContext, StartsWithTheInitialWorkingSettings) {
    ContextFixture f;
    EXPECT_EQ(f.context.m_nSleepTime, 15);
    EXPECT_EQ(f.context.m_nCassette, 0);
    EXPECT_EQ(f.context.m_szCommand[0], '\0');
}

// The exchange files exist and are read-only before the context is made, which is why the context
// is built by hand here rather than through ContextFixture. Afterwards the SMD file accepts a
// write and the message file has its owner write bit.
TEST(PrinterContext, ConstructionMakesReadOnlyExchangeFilesWritable) {
    testsupport::TempDir root;
    const platform::Folders folders(root.path());
    const std::string smd = ContextFixture::SmdPath(folders, Build::Usb);
    const std::string res = folders.PrinterDriver() + "/3/KMX4410RS_RES.DAT";
    testsupport::WriteFile(smd, "[DRVSPA]\r\nzPort=USB001\r\n");
    testsupport::WriteFile(res, "[FW_MSG]\r\n");
    ::chmod(smd.c_str(), 0444);
    ::chmod(res.c_str(), 0444);
    platform::ProfileStore profile;
    platform::Trace trace;
    testsupport::CountingSleeper sleeper;
    testsupport::ScriptedChannel channel;
    transport::CNorvUsb transport(Build::Usb, channel, profile, smd, trace);
    context::CPPL_W3 context({folders, profile, sleeper, platform::NeverStop(), nullptr}, Build::Usb,
                             transport);
    EXPECT_TRUE(profile.WriteString(smd, "DRVMSG", "msgRun", "0"));
    struct stat st {};
    ::stat(res.c_str(), &st);
    EXPECT_NE(st.st_mode & S_IWUSR, 0u);
}

TEST(PrinterContext, LongPathsStayEmptyInsteadOfNamingAnotherFile) {
    testsupport::TempDir base;
    // A 200-character folder name makes every derived path too long. The context keeps an empty
    // path instead of a shortened one, and reading from that path gives the default.
    const std::string deep = base.path() + "/" + std::string(200, 'd');
    ContextFixture f;
    const platform::Folders folders(deep);
    testsupport::ScriptedChannel channel;
    transport::CNorvUsb transport(Build::Usb, channel, f.profile, "", f.trace);
    context::CPPL_W3 context({folders, f.profile, f.sleeper, platform::NeverStop(), nullptr},
                             Build::Usb, transport);
    EXPECT_EQ(context.m_szSmdFile, "");
    EXPECT_EQ(f.profile.ReadString(context.m_szSmdFile, "DRVSPA", "zPort", "NONE", 32), "NONE");
}

TEST(PrinterContext, SetStmFlagWritesTheIndexedKeyOfWinIni) {
    ContextFixture f;
    // Index 4 writes StmInUse and index 11 writes Connect into DRVSTM of win.ini. Index 12 is
    // refused with 0 and adds nothing, as the exact file content shows.
    EXPECT_EQ(f.context.SetStmFlag(4, 1), 1);
    EXPECT_EQ(f.context.SetStmFlag(11, 0), 1);
    EXPECT_EQ(f.context.SetStmFlag(12, 0), 0);
    EXPECT_EQ(testsupport::ReadFile(f.folders.WinIni()), "[DRVSTM]\r\nStmInUse=1\r\nConnect=0\r\n");
}

TEST(PrinterContext, JobControlSendsItsCommandThreeTimes) {
    const struct {
        int (context::CPPL_W3::*send)();
        const char* text;
    } cases[] = {{&context::CPPL_W3::SendCancelJob, "CancelJob?"},
                 {&context::CPPL_W3::SendMismatchPageAdd, "MismatchPageAdd?"},
                 {&context::CPPL_W3::SendMismatchPageDelete, "MismatchPageDelete?"},
                 {&context::CPPL_W3::SendContinuePrint, "ContinuePrint?"},
                 {&context::CPPL_W3::SendRetryCurrentPage, "RetryCurrentPage?"}};
    // A fresh fixture for each command keeps each written log to that command's own three sends.
    for (const auto& c : cases) {
        ContextFixture f;
        f.channel.answers = {"CODE=00001\r\n", "CODE=00001\r\n", "CODE=00001\r\n"};
        EXPECT_EQ((f.context.*c.send)(), 1);
        EXPECT_EQ(f.channel.written, std::vector<std::string>(3, c.text));
    }
}

// One exchange here is three writes. An answered exchange gives 1, one whose last answer is "no
// records" gives 0, and an absent transport writes nothing.
TEST(PrinterContext, WaitForStatusAcceptingAnyAnswerMakesOneExchange) {
    ContextFixture f;
    f.channel.answers = {"CODE=01001\r\n", "CODE=01001\r\n", "CODE=01001\r\n"};
    EXPECT_EQ(f.context.WaitForStatus(1, true), 1);
    EXPECT_EQ(f.channel.written.size(), 3u);

    ContextFixture empty;
    empty.channel.answers = {"x\r\n", "x\r\n", "no records\r\n"};
    EXPECT_EQ(empty.context.WaitForStatus(1, true), 0);
    EXPECT_EQ(empty.channel.written.size(), 3u);

    ContextFixture gone;
    gone.transport.m_bPresent = 0;
    EXPECT_EQ(gone.context.WaitForStatus(1, true), 0);
    EXPECT_TRUE(gone.channel.written.empty());
}

TEST(PrinterContext, WaitForStatusAsksAgainWhileNotReadyWithoutUsingAnAttempt) {
    ContextFixture f;
    for (int i = 0; i < 6; ++i) f.channel.answers.push_back("CODE=01001\r\n");
    for (int i = 0; i < 3; ++i) f.channel.answers.push_back("CODE=00003\r\n");
    EXPECT_EQ(f.context.WaitForStatus(1, false), 1);
    // The six not-ready answers fill two exchanges of three writes each. The third exchange gets
    // 00003 and ends the wait, and the two repeats cost two sleeps.
    EXPECT_EQ(f.channel.written.size(), 9u);
    EXPECT_EQ(f.sleeper.sleeps, 2);
}

// USB asks CheckStatus? while the network build asks GetStatus;, and the network build counts a
// "no records" answer as success.
TEST(PrinterContext, StatusCheckOfEachBuild) {
    ContextFixture usb(Build::Usb);
    usb.channel.answers = {"CODE=10001\r\n"};
    EXPECT_EQ(usb.context.CheckStatus(), 1);
    EXPECT_EQ(usb.channel.written, std::vector<std::string>{"CheckStatus?"});
    ContextFixture net(Build::Network);
    net.channel.answers = {"no records\r\n"};
    EXPECT_EQ(net.context.CheckStatus(), 1);
    EXPECT_EQ(net.channel.written, std::vector<std::string>{"GetStatus;"});
}

}  // namespace
