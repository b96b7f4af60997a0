// Start-up and end of the network monitor as the driver starts it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "e2e/Harness.h"
#include "support/LoopbackAddress.h"
#include "support/TempDir.h"

namespace {

using e2e::Root;
using e2e::RunProgram;
using e2e::Simulator;

std::string Slurp(const std::string& path) {
    return testsupport::ReadFile(path);
}

TEST(Startup, JbgSetsAndClearsTheFlagsAndLeavesTheRestOfWinIni) {
    Root root;
    const std::string before =
        "; the desktop's own "
        "win.ini\r\n[windows]\r\nload=\r\n\r\n[DRVSTM]\r\nOpen=1\r\nStmInUse=0\r\n"
        "[DRVSTM_KMX4410RS]\r\nPrintPortInUse=127.0.1.1\r\n";
    testsupport::WriteFile(root.WinIni(), before);
    const auto r = RunProgram(KMX_PSM_NET, {"JBG"}, root.Env());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "StmInUse"), "0");
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "PgmCode"), "0");
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "Connect"), "1");
    const std::string after = Slurp(root.WinIni());
    EXPECT_EQ(after.substr(0, after.find("StmInUse")), before.substr(0, before.find("StmInUse")));
    EXPECT_NE(after.find("[DRVSTM_KMX4410RS]\r\nPrintPortInUse=127.0.1.1\r\n"), std::string::npos);
    // In use from the start until the end, in this order.
    const std::string trace = Slurp(root.Trace());
    const auto on = trace.find(R"("key":"StmInUse","value":"1")");
    const auto connect = trace.find(R"("key":"Connect","value":"1")");
    const auto off = trace.find(R"("key":"StmInUse","value":"0")");
    const auto pgm = trace.find(R"("key":"PgmCode","value":"0")");
    ASSERT_NE(on, std::string::npos);
    EXPECT_LT(on, connect);
    EXPECT_LT(connect, off);
    EXPECT_LT(off, pgm);
}

// The rules of the mode word are a unit table; this proves the program reads the word from
// its real arguments.
TEST(Startup, TheLastWordOfTheArgumentsSelectsTheMode) {
    const testsupport::LoopbackAddress address;
    Root root;
    root.UsePrinter(address.str());
    Simulator sim = Simulator::Udp(root, address.str());
    const auto r = RunProgram(KMX_PSM_NET, {"some", "words", "ini"}, root.Env());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(sim.Count("Version?"), 3);
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "StmInUse"), "0");
}

TEST(Startup, AProgramPathWithBlanksStillReadsTheLastWord) {
    const testsupport::LoopbackAddress address;
    Root root;
    const std::string folder = root.path() + "/Path With Blanks";
    std::filesystem::create_directories(folder);
    const std::string program = folder + "/KMX4410RS_PSM_NET";
    std::filesystem::copy_file(KMX_PSM_NET, program);
    // The window comes from the GUI module beside the program.
    const auto module = std::filesystem::path(KMX_PSM_NET).parent_path() / "libkmx4410rs_gui.so";
    std::filesystem::copy_file(module, std::filesystem::path(folder) / module.filename());
    root.UsePrinter(address.str());
    Simulator sim = Simulator::Udp(root, address.str());
    EXPECT_EQ(RunProgram(program, {"INI"}, root.Env()).exitCode, 0);
    EXPECT_EQ(sim.Count("Version?"), 3);
    // Only the path: "BLA" is no mode, so the window mode is chosen and no query is made.
    const auto window = e2e::RunWindowMode(program, {}, root, root.Env());
    EXPECT_FALSE(window.timedOut);
    EXPECT_EQ(window.exitCode, 0);
    EXPECT_EQ(sim.Count("Version?"), 3);
}

TEST(Startup, ASecondInstanceEndsAtOnceAndTheOtherBuildRunsBeside) {
    const testsupport::LoopbackAddress address;
    Root root;
    root.UsePrinter(address.str());
    // Every answer comes late but in time: the first instance runs for seconds.
    Simulator sim =
        Simulator::Udp(root, address.str(),
                       "base = default\n"
                       "[Version?]\nreply = V=1;O=1 CODE=00001\\r\\n\ndelay = 400\n"
                       "[Features?]\nreply = SleepMode=15 CODE=00200\\r\\n\ndelay = 400\n"
                       "[SER.Features?]\nreply = TotalPages=1 CODE=00400\\r\\n\ndelay = 400\n");
    e2e::Process first = e2e::Start(KMX_PSM_NET, {"INI"}, root.Env());
    // The printer was asked: the first holds the lock and has seconds to go.
    ASSERT_TRUE(e2e::WaitUntil([&] { return sim.Count("Version?") >= 1; }, 10));
    std::vector<std::string> env = root.Env();
    env.push_back("KMX4410RS_TRACE=" + root.path() + "/second.jsonl");
    const auto second = RunProgram(KMX_PSM_NET, {"INI"}, env);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_LT(second.seconds, 2.0);
    // The second asked the printer nothing and wrote only PgmCode.
    const std::string secondTrace = testsupport::ReadFile(root.path() + "/second.jsonl");
    EXPECT_EQ(secondTrace.find(R"("event":"send")"), std::string::npos);
    EXPECT_EQ(secondTrace.find(R"("key":"StmInUse")"), std::string::npos);
    EXPECT_NE(secondTrace.find(R"("key":"PgmCode","value":"0")"), std::string::npos);
    // The first still runs: the second must not have cleared its flag.
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "StmInUse"), "1");
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "PgmCode"), "0");
    // The USB build has a lock of its own; without a printer it opens its window.
    const auto usb = e2e::RunWindowMode(KMX_PSM, {"JBG"}, root, root.Env());
    EXPECT_FALSE(usb.timedOut);
    EXPECT_EQ(usb.exitCode, 0);
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "Connect"), "0");  // it found no printer
    EXPECT_EQ(first.Wait(30), 0);
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "StmInUse"), "0");
}

// A USB printer that stays silent keeps the monitor in a 10-second read: each signal must end
// it at once, through the normal way out.
TEST(Startup, StopSignalsEndTheRunPromptlyThroughTheNormalWayOut) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        Root root;
        Simulator sim(root, {"--usb-device", root.UsbDevices() + "/printer"},
                      "[Version?]\nsilence\n");
        e2e::Process monitor = e2e::Start(KMX_PSM, {"INI"}, root.Env());
        for (int i = 0; i < 2000 && sim.Count("Version?") == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(root.Read(root.WinIni(), "DRVSTM", "StmInUse"), "1");
        const auto signalled = std::chrono::steady_clock::now();
        monitor.Signal(sig);
        EXPECT_EQ(monitor.Wait(20), 0) << sig;
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(3)) << sig;
        EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "StmInUse"), "0") << sig;
        EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "PgmCode"), "0") << sig;
        EXPECT_EQ(sim.Count("Features?"), 0) << sig;  // nothing more was asked
    }
}

TEST(Startup, PortNamesDecideTheConnect) {
    const testsupport::LoopbackAddress address;
    Root root;
    root.UsePrinter(address.str());
    Simulator sim = Simulator::Udp(root, address.str());
    const struct {
        std::string port;
        const char* connect;
        bool queries;
    } cases[] = {{"USB001", "1", true},
                 {"NONE", "1", true},
                 {"IP_127.0.1.60", "1", true},
                 {"LPT1:", "0", false},
                 {std::string(40, 'P') + "LPT", "1", true}};
    for (const auto& c : cases) {
        root.Write(root.Smd(), "DRVSPA", "zPort", c.port);
        const int before = sim.Count("Version?");
        // Without a printer the query gives way to the status window, which runs until stopped.
        const auto run = c.queries ? RunProgram(KMX_PSM_NET, {"DRV"}, root.Env())
                                   : e2e::RunWindowMode(KMX_PSM_NET, {"DRV"}, root, root.Env());
        EXPECT_FALSE(run.timedOut) << c.port;
        EXPECT_EQ(run.exitCode, 0) << c.port;
        EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "Connect"), c.connect) << c.port;
        EXPECT_EQ(sim.Count("Version?") - before == 3, c.queries) << c.port;
    }
}

}  // namespace
