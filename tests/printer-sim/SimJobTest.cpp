// Runs of the real program playing the driver's job state into a job file (USB device only,
// no network). Times are checked one way only: never before a period starts.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SimProcess.h"
#include "UsbClient.h"
#include "platform/ProfileStore.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using simtest::SimProcess;
using testsupport::TempDir;
using SteadyClock = std::chrono::steady_clock;

const std::string kBefore =
    "[DRVSPA]\r\nModel=KMX4410RS\r\nPrinting=0\r\n[DRVMSG]\r\nmsgText=Ready\r\n"
    "[Other]\r\nKeep=yes\r\n";

std::string Read(const std::string& file, const char* section, const char* key) {
    return platform::ProfileStore().ReadString(file, section, key, "(none)", 64);
}

// Polls until the condition holds; bounded far beyond any loaded machine's delay.
bool WaitFor(const std::function<bool()>& condition) {
    const auto deadline = SteadyClock::now() + 20s;
    while (!condition()) {
        if (SteadyClock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

struct Told {
    long long ms = -1;
    std::string keys;
};

// The --verbose lines "<ms> job -> <keys>".
std::vector<Told> JobLines(const std::string& stderrText) {
    std::vector<Told> lines;
    std::istringstream in(stderrText);
    std::string text;
    while (std::getline(in, text)) {
        const std::size_t arrow = text.find(" job -> ");
        if (arrow == std::string::npos) continue;
        lines.push_back({std::stoll(text.substr(0, arrow)), text.substr(arrow + 8)});
    }
    return lines;
}

TEST(SimJob, WritesEachPeriodOnTime) {
    TempDir dir;
    const std::string job = dir / "KMX4410RS_SMD.DAT";
    testsupport::WriteFile(job, kBefore);
    testsupport::WriteFile(dir / "job.scenario",
                           "[*job]\nsending = 0\n"
                           "from = 300ms\nprinting = 1\nsending = 1\n"
                           "from = 600ms\nsending = 0\n"
                           "from = 900ms\nprinting = 0\n");
    const auto spawned = SteadyClock::now();
    const auto since = [&] { return SteadyClock::now() - spawned; };
    SimProcess sim({"--usb-device", dir / "device", "--scenario", dir / "job.scenario",
                    "--job-file", job, "--verbose"},
                   dir / "ready", dir / "stderr");
    ASSERT_TRUE(sim.ready()) << testsupport::ReadFile(dir / "stderr");
    // The period from 0 is written before the simulator says it is ready.
    EXPECT_EQ(Read(job, "DRVMSG", "msgSending"), "0");
    const std::string early = Read(job, "DRVSPA", "Printing");
    // Only a read that ended before 300 ms since the spawn surely came before the change.
    if (since() < 300ms) {
        EXPECT_EQ(early, "0");
    }

    // Nothing else wakes the simulator: only its own timeout can make these changes.
    ASSERT_TRUE(WaitFor([&] { return Read(job, "DRVSPA", "Printing") == "1"; }));
    EXPECT_GE(since(), 300ms);
    ASSERT_TRUE(WaitFor([&] { return Read(job, "DRVSPA", "Printing") == "0"; }));
    EXPECT_GE(since(), 900ms);
    EXPECT_EQ(testsupport::ReadFile(job),
              "[DRVSPA]\r\nModel=KMX4410RS\r\nPrinting=0\r\n[DRVMSG]\r\nmsgText=Ready\r\n"
              "msgSending=0\r\n[Other]\r\nKeep=yes\r\n");

    EXPECT_EQ(sim.Stop(SIGTERM), 0);
    const std::vector<Told> told = JobLines(testsupport::ReadFile(dir / "stderr"));
    const std::vector<std::pair<long long, std::string>> expected{{0, "msgSending=0"},
                                                                  {300, "Printing=1 msgSending=1"},
                                                                  {600, "msgSending=0"},
                                                                  {900, "Printing=0"}};
    ASSERT_EQ(told.size(), expected.size()) << testsupport::ReadFile(dir / "stderr");
    for (std::size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].keys, expected[i].second);
        EXPECT_GE(told[i].ms, expected[i].first);
    }
}

struct Unplayed {
    std::string name;
    std::string scenario;  // none: the built-in one
    bool jobFile;
    std::string message;  // said once with --verbose
};

class SimJobUnplayedTest : public testing::TestWithParam<Unplayed> {};

TEST_P(SimJobUnplayedTest, WritesNothing) {
    TempDir dir;
    const std::string job = dir / "KMX4410RS_SMD.DAT";
    testsupport::WriteFile(job, kBefore);
    std::vector<std::string> args{"--usb-device", dir / "device", "--verbose"};
    if (!GetParam().scenario.empty()) {
        testsupport::WriteFile(dir / "test.scenario", GetParam().scenario);
        args.insert(args.end(), {"--scenario", dir / "test.scenario"});
    }
    if (GetParam().jobFile) args.insert(args.end(), {"--job-file", job});
    SimProcess sim(args, dir / "ready", dir / "stderr");
    ASSERT_TRUE(sim.ready()) << testsupport::ReadFile(dir / "stderr");
    {
        // An answer shows the main loop has turned since the start.
        simtest::UsbClient monitor(dir / "device");
        ASSERT_TRUE(monitor.open());
        monitor.Send("Version?");
        EXPECT_TRUE(monitor.Read());
    }
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
    EXPECT_EQ(testsupport::ReadFile(job), kBefore);
    const std::string told = testsupport::ReadFile(dir / "stderr");
    std::size_t count = 0;
    for (std::size_t at = told.find(GetParam().message); at != std::string::npos;
         at = told.find(GetParam().message, at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 1u) << told;
    EXPECT_TRUE(JobLines(told).empty()) << told;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimJobUnplayedTest,
    testing::Values(Unplayed{"NoJobSection", "", true, "has no [*job]"},
                    Unplayed{"NoJobFile", "[*job]\nprinting = 1\n", false, "no --job-file"}),
    [](const testing::TestParamInfo<Unplayed>& info) { return info.param.name; });

}  // namespace
