// Runs of the real program as a USB device folder (and once with UDP beside it).
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "SimProcess.h"
#include "UdpClient.h"
#include "UsbClient.h"
#include "support/LoopbackAddress.h"
#include "support/TempDir.h"

namespace {

using simtest::SimProcess;
using simtest::UsbClient;
using testsupport::TempDir;

const std::string kIsolatorRequest = "\x1BISOLATOR-AUTH?\r";

// Waits (boundedly) until the simulator has logged this many commands, so that two writes
// into PIPE00 are not read as one.
bool WaitForLogLines(const std::string& log, std::size_t lines) {
    // 4000 polls of 5 ms each bound the wait at 20 s.
    for (int i = 0; i < 4000; ++i) {
        const std::string text = testsupport::ReadFile(log);
        // Each logged command ends with one newline, so counting newlines counts commands.
        if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(SimUsb, AnswersOverThePipesAndCleansUp) {
    TempDir dir;
    const std::string device = dir / "device";
    SimProcess sim({"--usb-device", device, "--log", dir / "sim.log"}, dir / "ready",
                   dir / "stderr");
    ASSERT_TRUE(sim.ready()) << testsupport::ReadFile(dir / "stderr");
    EXPECT_EQ(testsupport::ReadFile(device + "/hardware_id"), "USB\\VID_0EFD&PID_0097&REV_0100\n");
    {
        UsbClient monitor(device);
        ASSERT_TRUE(monitor.open());
        monitor.Send("Version?");
        EXPECT_EQ(monitor.Read(), "FWVersion=V1.02;OPLVersion=1234 CODE=00001\r\n");
        monitor.Send(kIsolatorRequest);
        // The isolator's answer ends without a CR or LF.
        EXPECT_EQ(monitor.Read(), "417730ABCDQVT123");
    }
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
    // SIGTERM removes the whole device folder.
    EXPECT_FALSE(std::filesystem::exists(device));
    const std::string log = testsupport::ReadFile(dir / "sim.log");
    EXPECT_NE(log.find(" usb Version?\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" usb \\x1BISOLATOR-AUTH?\\r\n"), std::string::npos) << log;
}

TEST(SimUsb, EachBlockIsItsOwnRead) {
    TempDir dir;
    const std::string device = dir / "device";
    SimProcess sim({"--usb-device", device}, dir / "ready", dir / "stderr");
    ASSERT_TRUE(sim.ready()) << testsupport::ReadFile(dir / "stderr");
    UsbClient monitor(device);
    ASSERT_TRUE(monitor.open());
    // Each of the three passes returns its full three-line answer in a single Read.
    for (int pass = 0; pass < 3; ++pass) {
        monitor.Send("CSICValues?");
        EXPECT_EQ(monitor.Read(),
                  "TonerRemain=63 CODE=00300\r\nTonerPartNumber=TK-4410 CODE=00301\r\n"
                  "CSICSerial=CS4410-000123 CODE=00399\r\n");
    }
    // The Drain block comes in a read of its own after the third answer.
    EXPECT_EQ(monitor.Read(), "Drain=CSICValues\r\n");
}

TEST(SimUsb, FollowsTheScenarioBesideUdp) {
    const testsupport::LoopbackAddress address;
    TempDir dir;
    const std::string device = dir / "device";
    // [*isolator] answers only the first request and meets the second with silence; [Version?]
    // replaces the built-in answer.
    testsupport::WriteFile(dir / "test.scenario",
                           "[*isolator]\nreply = 417730ABCDQVT1234\nsilence\n"
                           "[Version?]\nreply = V\n");
    SimProcess sim({"--usb-device", device, "--hardware-id", "USB\\VID_0EFD&PID_0098", "--udp",
                    address.str(), "--scenario", dir / "test.scenario", "--log", dir / "sim.log"},
                   dir / "ready", dir / "stderr");
    ASSERT_TRUE(sim.ready()) << testsupport::ReadFile(dir / "stderr");
    EXPECT_EQ(testsupport::ReadFile(device + "/hardware_id"), "USB\\VID_0EFD&PID_0098\n");
    UsbClient monitor(device);
    ASSERT_TRUE(monitor.open());
    monitor.Send(kIsolatorRequest);
    EXPECT_EQ(monitor.Read(), "417730ABCDQVT1234");
    // The second request meets silence: the next answer read is the next command's.
    monitor.Send(kIsolatorRequest);
    ASSERT_TRUE(WaitForLogLines(dir / "sim.log", 2));
    monitor.Send("Version?");
    EXPECT_EQ(monitor.Read(), "V");

    simtest::UdpClient network;
    // UDP uses the same scenario, so Version? gets "V" here as well.
    EXPECT_EQ(network.Ask(address.str(), "Version?"), "V");
    // Over UDP the isolator's request is just an unknown command.
    EXPECT_EQ(network.Ask(address.str(), kIsolatorRequest), "CODE=00019\r\n");
}

TEST(SimUsb, RefusesAFolderHoldingOtherFiles) {
    TempDir dir;
    testsupport::WriteFile(dir / "device/keep.txt", "x");
    // A device folder that already holds other files ends the run with exit code 1, names the
    // file, and leaves it in place.
    EXPECT_EQ(SimProcess::Run({"--usb-device", dir / "device"}, dir / "stderr"), 1);
    EXPECT_NE(testsupport::ReadFile(dir / "stderr").find("keep.txt"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "device/keep.txt"));
}

}  // namespace
