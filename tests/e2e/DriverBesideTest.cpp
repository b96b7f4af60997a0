// The network monitor running "INI" and "CMD" again and again while a driver rewrites the
// SMD file in place beside it (kmx4410rs-driver-sim): no key the monitor does not write is
// ever lost or altered, and every run reads the driver's keys as they are. And the window of
// either monitor polling while the driver rewrites its files and changes its job message:
// what the window presents follows the driver's msgCode and msgSending.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <thread>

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

// The driver stand-in's counts, from its --stats file.
struct DriverStats {
    bool read = false;
    long writes = 0, ownLost = 0, altered = -1, defaults = -1;
};

DriverStats ReadDriverStats(const std::string& path) {
    DriverStats d;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        d.read = std::fscanf(f, "writes=%ld own_lost=%ld watched_altered=%ld default_reads=%ld",
                             &d.writes, &d.ownLost, &d.altered, &d.defaults) == 4;
        std::fclose(f);
    }
    return d;
}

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
    const DriverStats counts = ReadDriverStats(stats);
    ASSERT_TRUE(counts.read) << stats;
    const long writes = counts.writes, altered = counts.altered, defaults = counts.defaults;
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

// The driver's job message as the window takes it: its own status code while it sends a job
// (msgSending, which the USB build reads from the printer list file), the printer's status
// otherwise. The driver rewrites both files in place every 2 ms all along, so a read that
// caught one half-written would fall back to a default and present the printer's row in the
// middle of a job message.
class DriverBesideWindow : public testing::TestWithParam<bool> {};

TEST_P(DriverBesideWindow, ThePresentedRowFollowsTheDriversJobMessage) {
    const bool usb = GetParam();
    Root root;
    const std::string smd = root.Smd(usb);
    const std::string sendingFile = usb ? root.PrinterList() : smd;
    std::optional<testsupport::LoopbackAddress> address;
    std::optional<Simulator> sim;
    const std::string scenario = "[*status]\nreply = Status=TonerLow CODE=10209\\r\\n\n";
    if (usb) {
        sim.emplace(root,
                    std::vector<std::string>{"--usb-device", root.UsbDevices() + "/printer",
                                             "--hardware-id", "USB\\VID_0EFD&PID_0097&REV_0100"},
                    scenario);
    } else {
        address.emplace();
        root.UsePrinter(*address);
        sim.emplace(root, std::vector<std::string>{"--udp", address->str()}, scenario);
    }
    for (int i = 1; i <= 20; ++i) {
        root.Write(smd, "KEEP", "Keep" + std::to_string(i), "value " + std::to_string(i));
    }
    root.Write(smd, "DRVMSG", "msgCode", "10001");
    root.Write(sendingFile, "DRVMSG", "msgSending", "0");

    // What the test tells each driver to put into its rewrites; replaced by a rename.
    const auto tell = [&](const std::string& file, const std::string& lines) {
        testsupport::WriteFile(file + ".new", lines);
        std::filesystem::rename(file + ".new", file);
    };
    const std::string smdSets = root.path() + "/smd-sets";
    const std::string sendingSets = usb ? root.path() + "/list-sets" : smdSets;
    tell(smdSets, "");
    tell(sendingSets, "");
    const auto startDriver = [&](const std::string& file, const std::string& sets,
                                 const std::string& stats) {
        return e2e::Start(KMX_DRIVER_SIM,
                          {"--file", file, "--key", "DRIVER/Tick", "--watch", "KEEP",
                           "--interval-us", "2000", "--set-file", sets, "--stats", stats},
                          {});
    };
    e2e::Process monitor = e2e::Start(usb ? KMX_PSM : KMX_PSM_NET, {"STM"}, root.Env());
    const auto presented = [&](int code) -> testing::AssertionResult {
        if (e2e::WaitUntil(
                [&] {
                    const auto codes = e2e::PresentedCodes(e2e::Events(root));
                    return !codes.empty() && codes.back() == code;
                },
                30)) {
            return testing::AssertionSuccess();
        }
        const auto events = e2e::Events(root);
        std::string tail;
        for (std::size_t i = events.size() > 40 ? events.size() - 40 : 0; i < events.size(); ++i)
            tail += events[i] + "\n";
        return testing::AssertionFailure()
               << code << " not presented; presented "
               << testing::PrintToString(e2e::PresentedCodes(events)) << "\n"
               << tail;
    };
    const auto landed = [&](const std::string& file, const char* key, const char* value) {
        ASSERT_TRUE(e2e::WaitUntil([&] { return root.Read(file, "DRVMSG", key) == value; }, 5));
    };
    ASSERT_TRUE(presented(10209));
    // The driver comes in once the window has authenticated: a driver that rewrites its
    // file every 2 ms from a read made before the monitor's write would take the USB
    // monitor's IdenRet and Iden away with it (the race of two writers of one file).
    const std::string stats = root.path() + "/driver.txt";
    e2e::Process driver = startDriver(smd, smdSets, stats);
    std::optional<e2e::Process> listDriver;
    if (usb) listDriver.emplace(startDriver(sendingFile, sendingSets, root.path() + "/list.txt"));
    // A job message: the code first, then the sending flag (two files in the USB build).
    tell(smdSets, "DRVMSG/msgCode=44113\n");
    landed(smd, "msgCode", "44113");
    tell(sendingSets,
         usb ? "DRVMSG/msgSending=1\n" : "DRVMSG/msgCode=44113\nDRVMSG/msgSending=1\n");
    ASSERT_TRUE(presented(44113));
    // Printing: the code changes while the driver still sends.
    tell(smdSets, usb ? "DRVMSG/msgCode=10023\n" : "DRVMSG/msgCode=10023\nDRVMSG/msgSending=1\n");
    ASSERT_TRUE(presented(10023));
    // Sent: the printer's status again.
    tell(sendingSets,
         usb ? "DRVMSG/msgSending=0\n" : "DRVMSG/msgCode=10023\nDRVMSG/msgSending=0\n");
    ASSERT_TRUE(presented(10209));
    // One poll more, for a row that should not come.
    std::this_thread::sleep_for(std::chrono::milliseconds(usb ? 1300 : 3300));
    // What it presented while it ran (a poll cut short by the signal may present its
    // missing answer on the way out).
    const int running = static_cast<int>(e2e::Events(root).size());
    monitor.Signal(SIGTERM);
    EXPECT_EQ(monitor.Wait(20), 0);
    driver.Signal(SIGTERM);
    ASSERT_EQ(driver.Wait(), 0);
    if (listDriver) {
        listDriver->Signal(SIGTERM);
        ASSERT_EQ(listDriver->Wait(), 0);
    }

    EXPECT_EQ(e2e::PresentedCodes(e2e::Events(root), 0, running),
              (std::vector<int>{10209, 44113, 10023, 10209}));
    const e2e::IniFile after = e2e::ReadIni(smd);
    EXPECT_TRUE(after.badLines.empty());
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(after.keys.at("KEEP/Keep" + std::to_string(i)), "value " + std::to_string(i));
    }
    const DriverStats counts = ReadDriverStats(stats);
    ASSERT_TRUE(counts.read) << stats;
    const long writes = counts.writes, altered = counts.altered, defaults = counts.defaults;
    EXPECT_GT(writes, 200);
    EXPECT_EQ(altered, 0);
    EXPECT_EQ(defaults, 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, DriverBesideWindow, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Usb" : "Net");
                         });

}  // namespace
