// With a display, the command mode's failure message is a real message box; the run waits
// for it and goes on once it is closed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "e2e/Harness.h"
#include "support/LoopbackAddress.h"

namespace {

using e2e::Root;
using e2e::RunProgram;
using e2e::Simulator;

// Both tools are looked up at fixed paths; the test is skipped when either is absent.
constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kXdotool = "/usr/bin/xdotool";

TEST(MessageBox, AFailedCommandShowsABoxAndTheRunGoesOnWhenItIsClosed) {
    const testsupport::LoopbackAddress address;
    if (!std::filesystem::exists(kXvfb) || !std::filesystem::exists(kXdotool)) {
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    }
    // The display number is 90 plus the pid modulo 50, so it lies between :90 and :139; a pid of
    // 12345 gives :135. Separate test processes thus rarely pick the same one.
    const std::string display = ":" + std::to_string(90 + ::getpid() % 50);
    e2e::Process xvfb =
        e2e::Start(kXvfb, {display, "-screen", "0", "800x600x24", "-nolisten", "tcp"}, {});
    // Xvfb counts as ready once its socket appears; for :135 that is /tmp/.X11-unix/X135.
    ASSERT_TRUE(e2e::WaitForFile("/tmp/.X11-unix/X" + display.substr(1), 10));

    Root root;
    root.UsePrinter(address.str());
    // Every settings command is answered with CODE=00019, so Cmd1 fails and its failure message is
    // shown.
    Simulator sim = Simulator::Udp(root, address.str(),
                                   "base = default\n[*settings]\nreply = CODE=00019\\r\\n\n");
    // This text is the window title xdotool searches for below.
    root.Write(root.Message(), "FW_MSG", "V_SETTING_ERROR", "Setting failed");
    root.Write(root.Smd(), "DRVCMD", "MaxCount", "1");
    root.Write(root.Smd(), "DRVCMD", "Cmd1", "X=1");
    std::vector<std::string> env = root.Env();
    env.push_back("DISPLAY=" + display);
    env.push_back("ASAN_OPTIONS=detect_leaks=0");  // the toolkit's own allocations live on
    const std::string err = root.path() + "/monitor.err";
    e2e::Process monitor = e2e::Start(KMX_PSM_NET, {"CMD"}, env, err);

    const std::vector<std::string> x = {"DISPLAY=" + display};
    // --sync makes xdotool wait until a window with that name exists; the 20 s timeout bounds the
    // wait.
    const auto found =
        RunProgram(kXdotool, {"search", "--sync", "--name", "Setting failed"}, x, 20);
    ASSERT_EQ(found.exitCode, 0);
    EXPECT_EQ(root.Read(root.Smd(), "DRVCMD", "Run"), "1");  // waiting for the user
    // xdotool prints one window id per line; the first one is used.
    const std::string window = found.out.substr(0, found.out.find('\n'));
    // Focusing the box and pressing Return closes it, which lets the monitor go on.
    RunProgram(kXdotool, {"windowfocus", "--sync", window, "key", "--window", window, "Return"}, x,
               10);

    // Once the box is closed, the monitor finishes with Run 0 and Result 0, and the message must
    // not also be printed on standard error.
    EXPECT_EQ(monitor.Wait(20), 0);
    EXPECT_EQ(root.Read(root.Smd(), "DRVCMD", "Run"), "0");
    EXPECT_EQ(root.Read(root.Smd(), "DRVCMD", "Result"), "0");
    EXPECT_EQ(testsupport::ReadFile(err).find("Setting failed:"), std::string::npos);
    xvfb.Signal(SIGTERM);
    xvfb.Wait(10);
}

}  // namespace

namespace {

// The three environments are an X display number, a Wayland socket name, and the offscreen
// platform. With the FW_MSG section dropped, each run must exit with 0 and print its fallback text
// on standard error instead of showing a box.
TEST(MessageBox, ADisplayThatDoesNotAnswerOrTheOffscreenPlatformGetsStandardError) {
    const std::vector<std::vector<std::string>> displays = {
        {"DISPLAY=:59"},
        {"WAYLAND_DISPLAY=wayland-59", "XDG_RUNTIME_DIR=/tmp"},
        {"DISPLAY=:0", "QT_QPA_PLATFORM=offscreen"}};
    for (const auto& display : displays) {
        e2e::Root root;
        const testsupport::LoopbackAddress address;
        root.UsePrinter(address);
        root.DropFirmwareMessages();
        e2e::Simulator sim = e2e::Simulator::Udp(
            root, address, "base = default\n[*settings]\nreply = CODE=00019\\r\\n\n");
        root.Write(root.Smd(), "DRVCMD", "MaxCount", "1");
        root.Write(root.Smd(), "DRVCMD", "Cmd1", "X=1");
        std::vector<std::string> env = root.Env();
        env.insert(env.end(), display.begin(), display.end());
        const auto r = e2e::RunProgram(KMX_PSM_NET, {"CMD"}, env, 20);
        EXPECT_EQ(r.exitCode, 0) << display[0];
        EXPECT_EQ(r.err, "ERROR!: Flash Writing Error\n") << display[0];
    }
}

}  // namespace
