// The network monitor running "INI" and "CMD" again and again while a driver rewrites the
// SMD file in place beside it (kmx4410rs-driver-sim): no key the monitor does not write is
// ever lost or altered, and every run reads the driver's keys as they are.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include <gtest/gtest.h>

#include "e2e/Harness.h"
#include "support/LoopbackAddress.h"

namespace {

using e2e::Root;
using e2e::RunProgram;
using e2e::Simulator;

struct Case {
    const char* name;
    int pauseMicroseconds;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class DriverBeside : public testing::TestWithParam<Case> {};

TEST_P(DriverBeside, RunsReadEveryKeyAndTheDriversSectionsSurvive) {
    Root root;
    const testsupport::LoopbackAddress address;
    root.UsePrinter(address);
    Simulator sim = Simulator::Udp(root, address);
    for (int i = 1; i <= 20; ++i) {
        root.Write(root.Smd(), "KEEP", "Keep" + std::to_string(i), "value " + std::to_string(i));
    }
    root.Write(root.Smd(), "DRVCMD", "MaxCount", "2");
    root.Write(root.Smd(), "DRVCMD", "Cmd1", "SleepMode=15");
    root.Write(root.Smd(), "DRVCMD", "Cmd2", "TonerOutError=1");
    root.Write(root.Smd(), "DRIVER", "Tick", "0");
    // The driver's section, which every writer must leave as it was.
    const auto section = [&] {
        const std::string text = testsupport::ReadFile(root.Smd());
        return text.substr(text.find("[KEEP]"), 8 + 20 * 18);
    };
    const std::string keep = section();

    const std::string stats = root.path() + "/driver.txt";
    e2e::Process driver = e2e::Start(
        KMX_DRIVER_SIM,
        {"--file", root.Smd(), "--key", "DRIVER/Tick", "--watch", "KEEP", "--interval-us", "2000",
         "--pause-us", std::to_string(GetParam().pauseMicroseconds), "--stats", stats},
        {});

    int ini = 0;
    int cmd = 0;
    int resultsLost = 0;  // the monitor's own key, taken by the race of two writers
    // KMX_E2E_DRIVER_SECONDS runs it longer by hand (minutes, say); CI takes a few seconds.
    const char* seconds = std::getenv("KMX_E2E_DRIVER_SECONDS");
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::seconds(seconds ? std::atoi(seconds) : 6);
    while (std::chrono::steady_clock::now() < end) {
        const bool query = (ini + cmd) % 2 == 0;
        ASSERT_EQ(RunProgram(KMX_PSM_NET, {query ? "INI" : "CMD"}, root.Env()).exitCode, 0);
        ++(query ? ini : cmd);
        if (!query && root.Read(root.Smd(), "DRVCMD", "Result") != "1") ++resultsLost;
    }
    driver.Signal(SIGTERM);
    ASSERT_EQ(driver.Wait(), 0);

    // A default read would have sent other commands, or none.
    EXPECT_EQ(sim.Count("SleepMode=15;"), cmd);
    EXPECT_EQ(sim.Count("TonerOutError=1;"), cmd);
    EXPECT_EQ(sim.Count("Version?"), 3 * ini);
    EXPECT_EQ(sim.Commands().size(), static_cast<std::size_t>(21 * ini + 2 * cmd));
    EXPECT_EQ(section(), keep);
    EXPECT_EQ(root.Read(root.Smd(), "DRVGET", "FWVersion"), "V1.02");
    long writes = 0, ownLost = 0, altered = -1, defaults = -1;
    FILE* f = std::fopen(stats.c_str(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fscanf(f, "writes=%ld own_lost=%ld watched_altered=%ld default_reads=%ld",
                          &writes, &ownLost, &altered, &defaults),
              4);
    std::fclose(f);
    EXPECT_GT(writes, 200);
    EXPECT_LE(resultsLost * 4, cmd) << resultsLost << " of " << cmd;
    EXPECT_EQ(altered, 0);
    EXPECT_EQ(defaults, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DriverBeside,
                         testing::Values(Case{"WritingInOneGo", 0}, Case{"PausingMidWrite", 3000}),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
