// Runs of the real program over UDP on loopback addresses of its own, port 9101.
// The range 127.0.9.x keeps clear of the transport unit tests' 127.0.0.2-8, which ctest
// may run at the same time. Each test has its own address.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "SimProcess.h"
#include "UdpClient.h"
#include "support/LoopbackAddress.h"
#include "support/TempDir.h"

namespace {

using simtest::SimProcess;
using simtest::UdpClient;
using testsupport::TempDir;

// The built-in answer to Version?, reused by the other tests that need a known reply.
const std::string kVersion = "FWVersion=V1.02;OPLVersion=1234 CODE=00001\r\n";

// One line of the --log file: milliseconds, transport name and the command as logged.
struct LogLine {
    long long ms = -1;
    std::string transport;
    std::string command;
};

std::vector<LogLine> ReadLog(const std::string& path) {
    std::vector<LogLine> lines;
    std::istringstream in(testsupport::ReadFile(path));
    std::string text;
    while (std::getline(in, text)) {
        LogLine line;
        std::istringstream fields(text);
        // The first two whitespace-separated fields, for example "12" and "udp" from "12 udp
        // SleepMode=15;".
        fields >> line.ms >> line.transport;
        // Drops only the single separator, so the command keeps any blanks of its own.
        fields.get();
        std::getline(fields, line.command);
        lines.push_back(line);
    }
    return lines;
}

long CpuTicks(pid_t pid) {
    std::istringstream stat(testsupport::ReadFile("/proc/" + std::to_string(pid) + "/stat"));
    std::string field;
    long utime = 0;
    long stime = 0;
    // Fields 14 and 15 (after the parenthesised name, which has no blanks here).
    for (int i = 1; i <= 13; ++i) stat >> field;
    // User plus system CPU time of the process, in clock ticks.
    stat >> utime >> stime;
    return utime + stime;
}

TEST(SimUdp, AnswersLogsAndStopsCleanly) {
    const testsupport::LoopbackAddress address;
    TempDir dir;
    SimProcess sim({"--udp", address.str(), "--log", dir / "sim.log", "--verbose"}, dir / "ready",
                   dir / "stderr");
    ASSERT_TRUE(sim.ready()) << testsupport::ReadFile(dir / "stderr");
    UdpClient monitor;
    EXPECT_EQ(monitor.Ask(address.str(), "Version?"), kVersion);
    EXPECT_EQ(monitor.Ask(address.str(), "SleepMode=15;"), "CODE=00020\r\n");
    EXPECT_EQ(monitor.Ask(address.str(), "Odd\x01 "), "CODE=00019\r\n");

    EXPECT_EQ(sim.Stop(SIGTERM), 0);
    // A clean stop removes the ready file.
    EXPECT_FALSE(std::ifstream(dir / "ready").good());
    const std::vector<LogLine> log = ReadLog(dir / "sim.log");
    ASSERT_EQ(log.size(), 3u);
    const std::vector<std::string> commands{"Version?", "SleepMode=15;", "Odd\\x01\\x20"};
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].transport, "udp");
        EXPECT_EQ(log[i].command, commands[i]);
        // Timestamps in the log never go backwards from one line to the next.
        EXPECT_GE(log[i].ms, i == 0 ? 0 : log[i - 1].ms);
    }
    // --verbose: each command and its answer as it was served.
    const std::string told = testsupport::ReadFile(dir / "stderr");
    // --verbose writes each request after "<-" and its answer after "->", with CR and LF escaped.
    EXPECT_NE(
        told.find(" udp <- Version?\n    -> FWVersion=V1.02;OPLVersion=1234 CODE=00001\\r\\n\n"),
        std::string::npos)
        << told;
    EXPECT_NE(told.find(" udp <- SleepMode=15;\n    -> CODE=00020\\r\\n\n"), std::string::npos);
}

TEST(SimUdp, AnswersFromTheReplyAddress) {
    const testsupport::LoopbackAddress address;
    const testsupport::LoopbackAddress address2;
    TempDir dir;
    // With --reply-from, answers leave from a second loopback address instead of the one the
    // request went to.
    SimProcess sim({"--udp", address.str(), "--reply-from", address2.str()}, dir / "ready",
                   dir / "stderr");
    ASSERT_TRUE(sim.ready()) << testsupport::ReadFile(dir / "stderr");
    UdpClient monitor;
    monitor.Send(address.str(), "Version?");
    const auto reply = monitor.Receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bytes, kVersion);
    EXPECT_EQ(reply->senderAddress, address2.str());
    // The reply also comes from a port other than 9101.
    EXPECT_NE(reply->senderPort, 9101);
}

TEST(SimUdp, FollowsTheScenarioFile) {
    const testsupport::LoopbackAddress address;
    TempDir dir;
    testsupport::WriteFile(dir / "test.scenario",
                           "passes = 1\n[Slow?]\nreply = slow\ndelay = 300\n"
                           "[Quiet?]\n"
                           "[Seq?]\nreply = 1\nreply = 2\n"
                           "[Big?]\nreply = {X*600}CODE=00001\\r\\n\nblock = \\0\\0\n");
    SimProcess sim({"--udp", address.str(), "--scenario", dir / "test.scenario"}, dir / "ready",
                   dir / "stderr");
    ASSERT_TRUE(sim.ready()) << testsupport::ReadFile(dir / "stderr");
    UdpClient monitor;
    // Neither the silent nor the delayed answer holds up the one that follows.
    monitor.Send(address.str(), "Slow?");
    monitor.Send(address.str(), "Quiet?");
    EXPECT_EQ(monitor.Ask(address.str(), "Version?"), kVersion);
    // The 300 ms delayed answer arrives after the answer to Version?, which was sent later.
    const auto slow = monitor.Receive();
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->bytes, "slow");

    // Replies are used in order, and once they run out the last one repeats: 1, 2, 2.
    EXPECT_EQ(monitor.Ask(address.str(), "Seq?"), "1");
    EXPECT_EQ(monitor.Ask(address.str(), "Seq?"), "2");
    EXPECT_EQ(monitor.Ask(address.str(), "Seq?"), "2");

    // The {X*600} in the scenario expands to 600 X characters.
    EXPECT_EQ(monitor.Ask(address.str(), "Big?"), std::string(600, 'X') + "CODE=00001\r\n");
    // The block line arrives after the reply as a datagram of its own, holding two NUL bytes.
    const auto extra = monitor.Receive();
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->bytes, std::string(2, '\0'));
}

// die-after: the first bytes of the answer go out, then the process is gone as if killed,
// leaving its ready file behind.
TEST(SimUdp, DiesInTheMiddleOfAnAnswer) {
    const testsupport::LoopbackAddress address;
    TempDir dir;
    testsupport::WriteFile(dir / "test.scenario",
                           "passes = 1\n[Status?]\nreply = Status=Ready CODE=10001\\r\\n\n"
                           "block = Drain\ndie-after = 9\n");
    SimProcess sim({"--udp", address.str(), "--scenario", dir / "test.scenario"}, dir / "ready",
                   dir / "stderr");
    ASSERT_TRUE(sim.ready()) << testsupport::ReadFile(dir / "stderr");
    UdpClient monitor;
    EXPECT_EQ(monitor.Ask(address.str(), "Version?"), kVersion);
    // die-after = 9 lets through only the first nine bytes of the reply, "Status=Re".
    EXPECT_EQ(monitor.Ask(address.str(), "Status?"), "Status=Re");
    EXPECT_EQ(sim.Wait(), 128 + SIGKILL);
    // Nothing follows the cut-off answer: the Drain block is never sent.
    EXPECT_FALSE(monitor.Receive(std::chrono::milliseconds(200)));
    EXPECT_TRUE(std::ifstream(dir / "ready").good());
}

TEST(SimUdp, SendsTheDrainBlockAsItsOwnDatagram) {
    const testsupport::LoopbackAddress address;
    TempDir dir;
    SimProcess sim({"--udp", address.str()}, dir / "ready", dir / "stderr");
    ASSERT_TRUE(sim.ready()) << testsupport::ReadFile(dir / "stderr");
    UdpClient monitor;
    std::string first;
    // Only the third answer is kept and checked.
    for (int pass = 0; pass < 3; ++pass) first = monitor.Ask(address.str(), "CSICValues?");
    EXPECT_NE(first.find("CODE=00399\r\n"), std::string::npos);
    const auto extra = monitor.Receive();
    ASSERT_TRUE(extra);
    // After it, the Drain block comes as a separate datagram.
    EXPECT_EQ(extra->bytes, "Drain=CSICValues\r\n");
}

TEST(SimUdp, SurvivesGarbageDatagrams) {
    const testsupport::LoopbackAddress address;
    TempDir dir;
    SimProcess sim({"--udp", address.str(), "--log", dir / "sim.log"}, dir / "ready",
                   dir / "stderr");
    ASSERT_TRUE(sim.ready()) << testsupport::ReadFile(dir / "stderr");
    UdpClient monitor;
    // A fixed seed sends the same garbage on every run; each datagram is 0 to 1499 bytes long.
    std::mt19937 random(4410);
    constexpr int kGarbage = 300;
    for (int i = 0; i < kGarbage; ++i) {
        std::string bytes(random() % 1500, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        monitor.Send(address.str(), bytes);
        monitor.Receive(std::chrono::milliseconds(1000));  // keeps the socket buffers small
    }
    monitor.Send(address.str(), "Version?");
    bool answered = false;
    // Answers to garbage may still be queued, so up to 301 datagrams are read while looking for
    // the answer to Version?.
    for (int i = 0; i < kGarbage + 1 && !answered; ++i) {
        const auto reply = monitor.Receive();
        answered = reply && reply->bytes == kVersion;
    }
    EXPECT_TRUE(answered);
    EXPECT_TRUE(sim.Running());
    // Every datagram is logged, including the empty ones: 300 garbage lines plus Version?, 301 in
    // all.
    EXPECT_EQ(ReadLog(dir / "sim.log").size(), static_cast<std::size_t>(kGarbage + 1));
}

TEST(SimUdp, IdlesWithoutCpuAndStopsOnSigint) {
    const testsupport::LoopbackAddress address;
    TempDir dir;
    SimProcess sim({"--udp", address.str(), "--usb-device", dir / "device"}, dir / "ready",
                   dir / "stderr");
    ASSERT_TRUE(sim.ready()) << testsupport::ReadFile(dir / "stderr");
    const long before = CpuTicks(sim.pid());
    ::usleep(500'000);
    // A busy loop would burn ~50 ticks in this half second.
    EXPECT_LE(CpuTicks(sim.pid()) - before, 5);
    EXPECT_EQ(sim.Stop(SIGINT), 0);
    // Stopping on SIGINT also removes the device folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "device"));
}

struct BadRun {
    std::vector<std::string> args;
    std::string scenario;  // written to bad.scenario when not empty
    std::string message;   // part of stderr
};

// Test output names each case by its expected message.
void PrintTo(const BadRun& run, std::ostream* os) {
    *os << run.message;
}

class SimBadInputTest : public testing::TestWithParam<BadRun> {};

TEST_P(SimBadInputTest, ExitsWith2AndSaysWhy) {
    TempDir dir;
    std::vector<std::string> args = GetParam().args;
    if (!GetParam().scenario.empty()) {
        testsupport::WriteFile(dir / "bad.scenario", GetParam().scenario);
        args.push_back("--scenario");
        args.push_back(dir / "bad.scenario");
    }
    // Run waits for the program to end, and each case must exit with code 2.
    EXPECT_EQ(SimProcess::Run(args, dir / "stderr"), 2);
    const std::string stderrText = testsupport::ReadFile(dir / "stderr");
    EXPECT_NE(stderrText.find(GetParam().message), std::string::npos) << stderrText;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimBadInputTest,
    testing::Values(BadRun{{"--udp", "127.0.9.8"}, "[A]\nreply = x\ndelay = soon\n", "line 3:"},
                    BadRun{{"--udp", "127.0.9.8", "--scenario", "/nonexistent/x.scenario"},
                           "",
                           "cannot read scenario /nonexistent/x.scenario"},
                    BadRun{{"--udp", "127.0.9.8", "--port", "x"}, "", "--port needs"},
                    BadRun{{"--udp", "127.0.9.8", "--frob"}, "", "unknown option '--frob'"},
                    BadRun{{}, "", "give --udp ADDR"}));

}  // namespace
