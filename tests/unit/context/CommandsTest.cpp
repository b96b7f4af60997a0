// The command mode: what is sent, what Run and Result say, and the failure message.
#include <gtest/gtest.h>

#include "context/MessageBox.h"
#include "support/ContextFixture.h"

namespace {

using testsupport::ContextFixture;

// Keeps each caption and text instead of showing them, so tests can count the messages.
class RecordingMessageBox : public context::MessageBox {
  public:
    std::vector<std::pair<std::string, std::string>> shown;
    void ShowError(const std::string& caption, const std::string& text) override {
        shown.emplace_back(caption, text);
    }
};

class CommandsTest : public testing::Test {
  protected:
    RecordingMessageBox box;
    // box is declared before f, so it already exists when f is built with its address.
    ContextFixture f{transport::Build::Usb, &box};

    void Driver(std::string_view key, std::string_view value) {
        f.profile.WriteString(f.context.m_szSmdFile, "DRVCMD", key, value);
    }
    // The default answer acknowledges a command; each call queues one answer per send.
    void Acknowledge(int times, const char* answer = "CODE=00020\r\n") {
        for (int i = 0; i < times; ++i) f.channel.answers.push_back(answer);
    }
};

TEST_F(CommandsTest, AcknowledgedCommandsReportSuccess) {
    Driver("MaxCount", "2");
    Driver("Cmd1", "SleepMode=15");
    Driver("Cmd2", "TonerOutError=1");
    Acknowledge(2);
    EXPECT_EQ(f.context.RunCommands(), 1);
    // Each command is sent with a semicolon appended. Afterwards Result is 1 and Run is back at 0.
    EXPECT_EQ(f.channel.written, (std::vector<std::string>{"SleepMode=15;", "TonerOutError=1;"}));
    EXPECT_EQ(f.Smd("DRVCMD", "Result"), "1");
    EXPECT_EQ(f.Smd("DRVCMD", "Run"), "0");
    EXPECT_TRUE(box.shown.empty());
}

// With MaxCount 2 and no Cmd2 key, the missing command is sent as "0;". An empty Cmd2, by
// contrast, is not sent at all and makes the result 0.
TEST_F(CommandsTest, MissingCommandSendsZeroAndEmptyCommandSendsNothing) {
    Driver("MaxCount", "2");
    Driver("Cmd1", "A=1");
    Acknowledge(2);
    f.context.RunCommands();
    EXPECT_EQ(f.channel.written.back(), "0;");

    ContextFixture g;
    g.profile.WriteString(g.context.m_szSmdFile, "DRVCMD", "MaxCount", "2");
    g.profile.WriteString(g.context.m_szSmdFile, "DRVCMD", "Cmd1", "A=1");
    g.profile.WriteString(g.context.m_szSmdFile, "DRVCMD", "Cmd2", "");
    g.channel.answers = {"CODE=00020\r\n"};
    EXPECT_EQ(g.context.RunCommands(), 0);
    EXPECT_EQ(g.channel.written.size(), 1u);
    EXPECT_EQ(g.Smd("DRVCMD", "Result"), "0");
}

TEST_F(CommandsTest, NoCountRunsNothingButStillReports) {
    EXPECT_EQ(f.context.RunCommands(), 0);
    EXPECT_TRUE(f.channel.written.empty());
    EXPECT_EQ(f.Smd("DRVCMD", "Result"), "0");
    EXPECT_EQ(f.Smd("DRVCMD", "Run"), "0");
}

TEST_F(CommandsTest, LongCommandIsCutTo63Characters) {
    Driver("MaxCount", "1");
    Driver("Cmd1", std::string(70, 'c'));
    Acknowledge(1);
    f.context.RunCommands();
    // The 70 characters are cut to 63 before the semicolon is added.
    EXPECT_EQ(f.channel.written.at(0), std::string(63, 'c') + ";");
}

// A MaxCount above ten stops at Cmd10, the last command key.
TEST_F(CommandsTest, CountAboveTenRunsTheTenCommandKeys) {
    Driver("MaxCount", "12");
    for (int i = 1; i <= 10; ++i) Driver("Cmd" + std::to_string(i), "C" + std::to_string(i));
    Acknowledge(10);
    EXPECT_EQ(f.context.RunCommands(), 1);
    EXPECT_EQ(f.channel.written.size(), 10u);
    EXPECT_EQ(f.channel.written.back(), "C10;");
}

TEST_F(CommandsTest, AcknowledgementCodes) {
    const struct {
        const char* answer;
        int result;
    } cases[] = {{"CODE=00021\r\n", 1}, {"CODE=00020\r\nCODE=03040\r\n", 0}, {"CODE=00001\r\n", 0}};
    for (const auto& c : cases) {
        RecordingMessageBox messages;
        ContextFixture g(transport::Build::Network, &messages);
        g.profile.WriteString(g.context.m_szSmdFile, "DRVCMD", "MaxCount", "1");
        g.profile.WriteString(g.context.m_szSmdFile, "DRVCMD", "Cmd1", "X=1");
        for (int i = 0; i < 3; ++i) g.channel.answers.push_back(c.answer);
        EXPECT_EQ(g.context.RunCommands(), c.result) << c.answer;
        EXPECT_EQ(messages.shown.size(), c.result ? 0u : 1u) << c.answer;
    }
}

TEST_F(CommandsTest, AFailedCommandShowsOneMessageAndTheListGoesOn) {
    Driver("MaxCount", "2");
    Driver("Cmd1", "A=1");
    Driver("Cmd2", "B=1");
    // Cmd1 fails all three sends and shows one message. Cmd2 still runs and succeeds, so the list
    // reports 1.
    Acknowledge(3, "CODE=00019\r\n");
    Acknowledge(1);
    EXPECT_EQ(f.context.RunCommands(), 1);
    EXPECT_EQ(f.channel.written.size(), 4u);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0],
              std::make_pair(std::string("ERROR!"), std::string("Flash Writing Error")));
}

TEST_F(CommandsTest, APrinterLostMidListFailsEveryLaterCommandWithItsOwnMessage) {
    Driver("MaxCount", "3");
    Driver("Cmd1", "A=1");
    Driver("Cmd2", "B=1");
    Driver("Cmd3", "C=1");
    // After one send answered with 03040 nothing more is written, yet Cmd2 and Cmd3 each still
    // fail with a message of their own.
    Acknowledge(1, "CODE=00020\r\nCODE=03040\r\n");
    EXPECT_EQ(f.context.RunCommands(), 0);
    EXPECT_EQ(f.channel.written.size(), 1u);
    EXPECT_EQ(box.shown.size(), 3u);
}

TEST_F(CommandsTest, FailureMessageComesFromTheMessageFile) {
    const std::string& res = f.context.m_szMessageFile;
    // The caption comes from V_SETTING_ERROR, and the text joins the numbered i lines, each ending
    // in CRLF. i5 stays out of the text while i3 and i4 are absent.
    testsupport::WriteFile(
        res,
        "[FW_MSG]\r\nV_SETTING_ERROR=Setting failed\r\nV_SETTING_ERRORi1=Line one\r\n"
        "V_SETTING_ERRORi2=Line two\r\nV_SETTING_ERRORi5=never read\r\n");
    Driver("MaxCount", "1");
    Driver("Cmd1", "A=1");
    Acknowledge(3, "CODE=00019\r\n");
    f.context.RunCommands();
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].first, "Setting failed");
    EXPECT_EQ(box.shown[0].second, "Line one\r\nLine two\r\n");
}

}  // namespace
