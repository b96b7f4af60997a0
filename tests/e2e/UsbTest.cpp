// The USB monitor against simulated devices served by the simulator.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>

#include <filesystem>
#include <thread>

#include "e2e/Harness.h"
#include "platform/UniqueFd.h"

namespace {

using e2e::Root;
using e2e::RunProgram;
using e2e::Simulator;

// This is the default hardware id each simulated device reports. The case in
// OnlyThePrinterProductIsFoundAndTheFirstInOrderWins shows that a lowercase id with another REV
// part still matches.
constexpr const char* kPrinterId = "USB\\VID_0EFD&PID_0097&REV_0100";

// Each device is a folder named name under the root's USB device folder. Names sort the devices,
// which decides which printer is found first.
Simulator Device(const Root& root, const std::string& name, const std::string& scenario = "",
                 const std::string& id = kPrinterId) {
    return Simulator(root, {"--usb-device", root.UsbDevices() + "/" + name, "--hardware-id", id},
                     scenario);
}

TEST(Usb, JbgAuthenticatesAndSetsTheFlags) {
    Root root;
    Simulator sim = Device(root, "printer");
    EXPECT_EQ(RunProgram(KMX_PSM, {"JBG"}, root.Env()).exitCode, 0);
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "Connect"), "1");
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "StmInUse"), "0");
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "PgmCode"), "0");
    EXPECT_EQ(root.Read(root.Smd(true), "DRVMSG", "IdenRet"), "0");
    EXPECT_EQ(root.Read(root.Smd(true), "DRVMSG", "Iden"), "417730ABCDQVT123");
    EXPECT_EQ(root.Read(root.Smd(true), "DRVMSG", "STMreaddata"), "0");
    // In JBG mode the isolator authentication query is the only request the device ever sees.
    EXPECT_EQ(sim.Commands(), std::vector<std::string>{"\\x1BISOLATOR-AUTH?\\r"});
}

TEST(Usb, ASecondInstanceEndsAtOnceWithoutTouchingThePrinter) {
    Root root;
    // The 1500 ms delay keeps the first instance holding its lock. The loop waits up to about 2 s
    // for its request to arrive before the second starts.
    Simulator sim =
        Device(root, "printer", "[*isolator]\nreply = 417730ABCDQVT123\ndelay = 1500\n");
    e2e::Process first = e2e::Start(KMX_PSM, {"JBG"}, root.Env());
    for (int i = 0; i < 1000 && sim.Commands().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto second = RunProgram(KMX_PSM, {"INI"}, root.Env());
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_LT(second.seconds, 1.0);
    // StmInUse still being 1 shows the second instance left the first's flag alone.
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "StmInUse"), "1");
    EXPECT_EQ(first.Wait(20), 0);
    EXPECT_EQ(sim.Commands().size(), 1u);  // the first instance's request alone
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "StmInUse"), "0");
}

// Another program holding the device (for a simulated device its folder's lock, for usblp the
// node): the printer counts as absent at once and nothing is asked of it.
TEST(Usb, ADeviceAnotherProgramHoldsCountsAsAbsent) {
    Root root;
    Simulator sim = Device(root, "printer");
    // The exclusive non-blocking flock on the device folder is held by the UniqueFd until the test
    // ends, for the whole monitor run.
    const platform::UniqueFd other(
        ::open((root.UsbDevices() + "/printer").c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_EQ(::flock(other.get(), LOCK_EX | LOCK_NB), 0);
    const auto run = RunProgram(KMX_PSM, {"INI"}, root.Env());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_LT(run.seconds, 2.0);
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "Connect"), "0");
    // FWVersion stays unwritten and no command arrives, so the INI queries were skipped
    // altogether.
    EXPECT_EQ(root.Read(root.Smd(true), "DRVGET", "FWVersion"), "<missing>");
    EXPECT_TRUE(sim.Commands().empty());
}

// Two roots share one printer: while the first monitor holds the device through a slow
// authentication, the second finds it busy and goes on without it.
TEST(Usb, ASecondMonitorFindsTheDeviceBusyWhileTheFirstHoldsIt) {
    Root root;
    Root other;
    Simulator sim =
        Device(root, "printer", "[*isolator]\nreply = 417730ABCDQVT123\ndelay = 1500\n");
    e2e::Process first = e2e::Start(KMX_PSM, {"JBG"}, root.Env());
    for (int i = 0; i < 1000 && sim.Commands().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::vector<std::string> env = other.Env();
    // The appended variable points the second root's device folder at the first root's, so both
    // monitors share one device.
    env.push_back("KMX4410RS_USB_DEVICES=" + root.UsbDevices());
    const auto second = RunProgram(KMX_PSM, {"INI"}, env);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_LT(second.seconds, 1.0);
    EXPECT_EQ(other.Read(other.WinIni(), "DRVSTM", "Connect"), "0");
    EXPECT_EQ(first.Wait(20), 0);
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "Connect"), "1");
    EXPECT_EQ(sim.Commands().size(), 1u);
}

TEST(Usb, OnlyThePrinterProductIsFoundAndTheFirstInOrderWins) {
    Root root;
    // The scanner's id differs in the PID part and must be ignored. 1-printer uses a lowercase id
    // with another REV, and it must win over 2-printer by name order.
    Simulator other = Device(root, "0-scanner", "", "USB\\VID_0EFD&PID_0098&REV_0100");
    Simulator first = Device(root, "1-printer", "", "usb\\vid_0efd&pid_0097&rev_ffff");
    Simulator second = Device(root, "2-printer");
    EXPECT_EQ(RunProgram(KMX_PSM, {"JBG"}, root.Env()).exitCode, 0);
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "Connect"), "1");
    EXPECT_EQ(first.Commands().size(), 1u);
    EXPECT_TRUE(other.Commands().empty());
    EXPECT_TRUE(second.Commands().empty());
}

TEST(Usb, IniDrvAndCmdRunOverThePipes) {
    Root root;
    Simulator sim = Device(root, "printer");
    EXPECT_EQ(RunProgram(KMX_PSM, {"INI"}, root.Env()).exitCode, 0);
    EXPECT_EQ(root.Read(root.Smd(true), "DRVGET", "FWVersion"), "V1.02");
    EXPECT_EQ(root.Read(root.Smd(true), "DRVGET", "EngFWVer"), "E1.07");
    EXPECT_EQ(root.Read(root.Smd(true), "DRVSET", "FeedOffset"), "-15");
    // Three Status? requests come from INI. The count is still 3 after DRV, so DRV refreshes
    // FWVersion without asking Status?.
    EXPECT_EQ(sim.Count("Status?"), 3);

    root.Write(root.Smd(true), "DRVGET", "FWVersion", "old");
    EXPECT_EQ(RunProgram(KMX_PSM, {"DRV"}, root.Env()).exitCode, 0);
    EXPECT_EQ(root.Read(root.Smd(true), "DRVGET", "FWVersion"), "V1.02");
    EXPECT_EQ(sim.Count("Status?"), 3);

    // With MaxCount 1 only Cmd1 is sent. The device must see it once with a trailing semicolon,
    // and Result becomes 1.
    root.Write(root.Smd(true), "DRVCMD", "MaxCount", "1");
    root.Write(root.Smd(true), "DRVCMD", "Cmd1", "SleepMode=30");
    EXPECT_EQ(RunProgram(KMX_PSM, {"CMD"}, root.Env()).exitCode, 0);
    EXPECT_EQ(root.Read(root.Smd(true), "DRVCMD", "Result"), "1");
    EXPECT_EQ(sim.Count("SleepMode=30;"), 1);
}

TEST(Usb, IdentityLessAndRefusedAnswers) {
    const struct {
        const char* isolator;
        const char* idenRet;
        const char* iden;
    } cases[] = {
        {"reply = 5281649037261548\n", "0", ""},  // one blank in the file
        {"reply = 417730ABCDQVT1234\nreply = 417730ABCDXYZ123\nreply = 417730WXYZQVT999\n", "0",
         "417730WXYZQVT999"},
    };
    for (const auto& c : cases) {
        Root root;
        Simulator sim = Device(root, "printer", std::string("[*isolator]\n") + c.isolator);
        EXPECT_EQ(RunProgram(KMX_PSM, {"JBG"}, root.Env()).exitCode, 0);
        EXPECT_EQ(root.Read(root.Smd(true), "DRVMSG", "IdenRet"), c.idenRet) << c.isolator;
        EXPECT_EQ(root.Read(root.Smd(true), "DRVMSG", "Iden"), c.iden) << c.isolator;
        EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "Connect"), "1");
    }
}

TEST(Usb, ASilentIsolatorCostsOneTimeOutAndStillConnects) {
    Root root;
    Simulator sim = Device(root, "printer", "[*isolator]\nsilence\n");
    // A timeout of 40 s gives room for the one silent read, which must take between 9.5 s and 15
    // s. An identity query that gets no answer sets IdenRet to 1 and an empty Iden, yet Connect
    // stays 1.
    const auto r = RunProgram(KMX_PSM, {"JBG"}, root.Env(), 40);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_GE(r.seconds, 9.5);
    EXPECT_LT(r.seconds, 15.0);
    EXPECT_EQ(root.Read(root.Smd(true), "DRVMSG", "IdenRet"), "1");
    EXPECT_EQ(root.Read(root.Smd(true), "DRVMSG", "Iden"), "");
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "Connect"), "1");
}

TEST(Usb, WithoutADeviceEveryModeButIniFallsBackAndConnectIsZero) {
    Root root;
    for (const char* mode : {"JBG", "DRV", "CMD"}) {
        // The Run value works as a sentinel: it stays "untouched" only if no command list ran. The
        // trace is removed so each round starts without the previous round's file.
        root.Write(root.Smd(true), "DRVCMD", "Run", "untouched");
        std::filesystem::remove(root.Trace());
        const auto r = e2e::RunWindowMode(KMX_PSM, {mode}, root, root.Env());
        EXPECT_FALSE(r.timedOut) << mode;  // the window showed
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "Connect"), "0") << mode;
        EXPECT_EQ(root.Read(root.Smd(true), "DRVCMD", "Run"), "untouched") << mode;
        EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "StmInUse"), "0") << mode;
    }
    // Only INI skips the window: it reports on stderr and leaves FWVersion unwritten.
    const auto ini = RunProgram(KMX_PSM, {"INI"}, root.Env());
    EXPECT_EQ(ini.err, "KMX4410RS_PSM: the printer (none found on USB) did not answer\n");
    EXPECT_EQ(root.Read(root.Smd(true), "DRVGET", "FWVersion"), "<missing>");
}

TEST(Usb, AVanishedSimulatorFailsTheExchangesWithoutHanging) {
    Root root;
    // The unique_ptr lets the simulator be destroyed mid-exchange. The 300 ms delay on Version?
    // makes the reset land while the monitor is still waiting.
    auto sim = std::make_unique<Simulator>(
        root, std::vector<std::string>{"--usb-device", root.UsbDevices() + "/printer"},
        "[Version?]\nreply = V=1;O=1 CODE=00001\\r\\n\ndelay = 300\n");
    e2e::Process monitor = e2e::Start(KMX_PSM, {"INI"}, root.Env());
    for (int i = 0; i < 1000 && sim->Count("Version?") == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    sim.reset();  // the device goes away in the middle of the exchange
    // The monitor must still exit with 0 within 15 s, clear StmInUse and leave ModelID unwritten.
    EXPECT_EQ(monitor.Wait(15), 0);
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "StmInUse"), "0");
    EXPECT_EQ(root.Read(root.Smd(true), "DRVGET", "ModelID"), "<missing>");
}

}  // namespace
