/*
 * These tests drive CNorvUsb::Transact over a ScriptedChannel that replays answers and records
 * every write. Each test checks the return value, what was sent, the result table, the presence
 * flag m_bPresent and the STMreaddata key in the SMD file. SetUp connects first, so each exchange
 * starts with the printer present. The final test feeds hand-made answers to ParseAnswer and
 * checks CheckResult's verdict for each command index.
 */
#include <gtest/gtest.h>

#include "platform/ProfileStore.h"
#include "platform/Trace.h"
#include "support/ScriptedChannel.h"
#include "support/TempDir.h"
#include "transport/CNorvUsb.h"

namespace {

using testsupport::ScriptedChannel;
using transport::Build;
using transport::CNorvUsb;

class TransactTest : public testing::Test {
  protected:
    testsupport::TempDir dir;
    std::string smd = dir / "KMX4410RS_SMD.DAT";
    platform::ProfileStore profile;
    platform::Trace trace;
    ScriptedChannel channel;
    CNorvUsb t{Build::Usb, channel, profile, smd, trace};

    void SetUp() override { t.Connect(0); }
    // The default "-" separates "never written" from a written "0".
    std::string ReadData() const {
        return profile.ReadString(smd, "DRVMSG", "STMreaddata", "-", 8);
    }
};

// Three passes send three times. The last pass gets no answer, so Transact returns 0 with an empty
// table and STMreaddata "0", even though the earlier passes were answered.
TEST_F(TransactTest, EveryPassSendsAndTheLastAnswerDecides) {
    channel.answers = {"CODE=00001\r\n", "CODE=00001\r\n", std::nullopt};
    EXPECT_EQ(t.Transact("Status?", 3), 0);
    EXPECT_EQ(channel.written, (std::vector<std::string>{"Status?", "Status?", "Status?"}));
    EXPECT_EQ(t.m_nResults, 0);
    EXPECT_EQ(ReadData(), "0");
}

// An answer with no result lines makes the exchange fail but does not count as a lost printer.
TEST_F(TransactTest, AnAnswerWithoutResultLinesFailsButKeepsThePrinter) {
    channel.answers = {"hello\r\n"};
    EXPECT_EQ(t.Transact("Status?", 1), 0);
    EXPECT_EQ(t.m_bPresent, 1);
}

TEST_F(TransactTest, SuccessNeedsARecord) {
    channel.answers = {"CODE=10001\r\n"};
    EXPECT_EQ(t.Transact("CheckStatus?", 1), 1);
    EXPECT_EQ(t.m_nResults, 1);
    EXPECT_EQ(t.m_Results[0].nCode, 10001);
}

// Once presence is cleared, Transact sends nothing, keeps the earlier record and returns 0.
// Removing the SMD file then shows that it does not write STMreaddata either.
TEST_F(TransactTest, AbsentPrinterSendsAndWritesNothingAndKeepsTheTable) {
    channel.answers = {"CODE=00005\r\n"};
    t.Transact("Status?", 1);
    t.m_bPresent = 0;
    EXPECT_EQ(t.Transact("Status?", 1), 0);
    EXPECT_EQ(channel.written.size(), 1u);
    EXPECT_EQ(t.m_nResults, 1);
    std::remove(smd.c_str());
    EXPECT_EQ(t.Transact("Status?", 1), 0);
    EXPECT_EQ(ReadData(), "-");
}

TEST_F(TransactTest, AChannelThatCannotOpenLosesThePrinter) {
    channel.openFails = true;
    EXPECT_EQ(t.Transact("Status?", 3), 0);
    EXPECT_EQ(t.m_bPresent, 0);
    EXPECT_TRUE(channel.written.empty());
    EXPECT_EQ(ReadData(), "0");
}

// A failed write clears presence and leaves the table empty, so the record from the first exchange
// is gone.
TEST_F(TransactTest, AFailedWriteReadsNothingAndLeavesTheTable) {
    channel.answers = {"CODE=00001\r\n"};
    channel.writeFailures = 0;
    t.Transact("Status?", 1);
    channel.writeFailures = 1;
    EXPECT_EQ(t.Transact("Status?", 1), 0);
    EXPECT_EQ(t.m_bPresent, 0);
    EXPECT_EQ(t.m_nResults, 0);  // the exchange starts with an empty table
}

struct CheckCase {
    int index;
    std::vector<int> codes;
    int expected;
    int presentAfter;
};

// The order of codes matters: for index 49, {1001, 19} fails but {19, 1001} passes. An empty table
// for index 23 fails and clears presence. Some codes clear presence for index 49 (3039, 3171,
// 4000, or 3074 before 1), while 3065 fails the check and keeps the printer.
TEST_F(TransactTest, CheckResultConfirmsEachCommandByItsCodes) {
    const CheckCase cases[] = {
        {49, {1001, 19}, 0, 1}, {49, {19, 1001}, 1, 1}, {49, {7, 3}, 1, 1},    {49, {7}, 0, 1},
        {23, {20, 3040}, 0, 0}, {23, {21}, 1, 1},       {23, {5, 19}, 0, 1},   {23, {}, 0, 0},
        {46, {4}, 1, 1},        {48, {2}, 0, 1},        {47, {2}, 1, 1},       {44, {1}, 0, 1},
        {23 + 256, {20}, 1, 1}, {49, {4000}, 0, 0},     {49, {3039}, 0, 0},    {49, {3065}, 0, 1},
        {49, {3074, 1}, 0, 0},  {49, {3171}, 0, 0},     {49, {3070, 1}, 1, 1},
    };
    // Presence is reset to 1 for each case, so a loss in one case cannot carry into the next.
    // "%05d" gives the five-digit code field that ParseAnswer requires.
    for (const CheckCase& c : cases) {
        t.m_bPresent = 1;
        std::string answer;
        for (const int code : c.codes) {
            char line[32];
            std::snprintf(line, sizeof line, "CODE=%05d\r\n", code);
            answer += line;
        }
        t.ParseAnswer(answer.data(), static_cast<int>(answer.size()));
        EXPECT_EQ(t.CheckResult(c.index), c.expected) << "index " << c.index << " " << answer;
        EXPECT_EQ(t.m_bPresent, c.presentAfter) << "index " << c.index << " " << answer;
    }
}

}  // namespace
