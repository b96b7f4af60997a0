// The window modes as processes against the simulator, without a display: what they ask the
// printer, what they hand back in the exchange files, and what they present (the trace).
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "e2e/Harness.h"
#include "support/LoopbackAddress.h"

namespace {

using e2e::Root;
using e2e::Simulator;

constexpr const char* kPrinterId = "USB\\VID_0EFD&PID_0097&REV_0100";

// The trace's lines, one event each.
std::vector<std::string> Events(const Root& root) {
    std::ifstream in(root.Trace(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool Has(const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
}

// Index of the first event at or after from that holds every part, or -1.
int Find(const std::vector<std::string>& events, std::initializer_list<std::string> parts,
         int from = 0) {
    for (int i = std::max(from, 0); i < static_cast<int>(events.size()); ++i) {
        bool all = true;
        for (const std::string& p : parts) all = all && Has(events[static_cast<std::size_t>(i)], p);
        if (all) return i;
    }
    return -1;
}

int CountBetween(const std::vector<std::string>& events, const std::string& part, int from,
                 int to) {
    int n = 0;
    for (int i = std::max(from, 0); i < to && i < static_cast<int>(events.size()); ++i) {
        n += Has(events[static_cast<std::size_t>(i)], part) ? 1 : 0;
    }
    return n;
}

bool WaitUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

const std::string kShow = R"({"event":"show"})";
const std::string kPresent = R"({"event":"present")";
const std::string kAnswer = R"({"event":"answer")";

std::string Code(int code) {
    return "\"code\":" + std::to_string(code) + ",";
}
std::string Row(int row) {
    return "\"row\":" + std::to_string(row) + ",";
}

// A USB printer on a simulated device whose isolator gave its identity: the window polls every
// second and asks for the status.
std::vector<std::string> UsbDevice(const Root& root) {
    return {"--usb-device", root.UsbDevices() + "/printer", "--hardware-id", kPrinterId};
}

Simulator UsbPrinter(const Root& root, const std::string& scenario = "") {
    return Simulator(root, UsbDevice(root), scenario);
}

// A status timeline: pairs of (second it starts, answer line).
std::string Timeline(std::initializer_list<std::pair<double, std::string>> periods) {
    std::ostringstream s;
    s << "[*status]\n";
    for (const auto& [from, reply] : periods) {
        s << "from = " << static_cast<int>(from * 1000) << "ms\n";
        if (reply == "silence") {
            s << "silence\n";
        } else {
            s << "reply = " << reply << "\n";
        }
    }
    return s.str();
}

TEST(Window, AReadyPrinterIsAskedAtEveryPollAndTheWindowGoesEachTime) {
    Root root;
    Simulator sim = UsbPrinter(root);
    e2e::Process monitor = e2e::Start(KMX_PSM, {"STM"}, root.Env());
    ASSERT_TRUE(WaitUntil([&] { return sim.Count("CheckStatus?") >= 4; }, 15));
    monitor.Signal(SIGTERM);
    EXPECT_EQ(monitor.Wait(10), 0);
    const auto events = Events(root);
    const int shown = Find(events, {kShow});
    ASSERT_GE(shown, 0);
    EXPECT_GE(Find(events, {kPresent, Code(10001), Row(2)}), 0);
    // Every answer after the window showed sends it away again (no tray here: minimized).
    int answers = 0;
    for (int i = Find(events, {kAnswer}, shown); i >= 0; i = Find(events, {kAnswer}, i + 1)) {
        ++answers;
        const int away = Find(events, {R"({"event":"minimize"})"}, i);
        EXPECT_TRUE(away > i && CountBetween(events, R"("event":"send")", i, away) == 0) << i;
    }
    EXPECT_GE(answers, 3);
    EXPECT_EQ(CountBetween(events, kShow, shown + 1, static_cast<int>(events.size())), 0);
    EXPECT_EQ(root.Read(root.Smd(true), "DRVMSG", "msgWorking"), "1");
}

// A jam with no job printing pops the window up once, without buttons; a different jam pops it
// up again.
TEST(Window, AJamPopsUpOnceAndANewJamAgain) {
    Root root;
    Simulator sim = UsbPrinter(root, Timeline({{0, "Status=Ready CODE=10001\\r\\n"},
                                               {1.5, "Status=PaperJam CODE=44113\\r\\n"},
                                               {5, "Status=PaperJam CODE=44114\\r\\n"}}));
    root.Write(root.Smd(true), "DRVSPA", "Printing", "0");
    e2e::Process monitor = e2e::Start(KMX_PSM, {"STM"}, root.Env());
    ASSERT_TRUE(WaitUntil([&] { return Find(Events(root), {kPresent, Code(44114)}) >= 0; }, 15));
    ASSERT_TRUE(WaitUntil([&] { return sim.Count("CheckStatus?") >= 8; }, 15));
    monitor.Signal(SIGTERM);
    EXPECT_EQ(monitor.Wait(10), 0);
    const auto events = Events(root);
    const int jam = Find(events, {kAnswer, "[44113]"});
    const int next = Find(events, {kAnswer, "[44114]"});
    ASSERT_GE(jam, 0);
    const int presented = Find(events, {kPresent, Code(44113)});
    ASSERT_GE(presented, 0);
    EXPECT_TRUE(Has(events[static_cast<std::size_t>(presented)], Row(30)));
    EXPECT_TRUE(
        Has(events[static_cast<std::size_t>(presented)],
            R"("buttons":{"1424":false,"1425":false,"1426":false,"1427":false},"topmost":false)"));
    EXPECT_EQ(CountBetween(events, kShow, jam, next), 1);  // popped up once over several polls
    EXPECT_GE(CountBetween(events, kAnswer, jam, next), 3);
    EXPECT_GE(Find(events, {kPresent, Code(44114), Row(31)}, next), 0);
    EXPECT_EQ(CountBetween(events, kShow, next, static_cast<int>(events.size())), 1);
}

// While a job prints, the window offers to continue or cancel: on top for an error, not for a
// warning. Two records in one answer: the last one decides.
TEST(Window, WhatThePrinterSaysDecidesTheRowAndTheButtons) {
    const struct {
        const char* printing;
        std::string answer;
        int code;
        int row;
        const char* buttons;
    } cases[] = {
        {"1", "Status=PaperJam CODE=44113\\r\\n", 44113, 30,
         R"("buttons":{"1424":true,"1425":false,"1426":true,"1427":false},"topmost":true)"},
        {"1", "Status=TonerLow CODE=10209\\r\\n", 10209, 7,
         R"("buttons":{"1424":false,"1425":true,"1426":true,"1427":false},"topmost":false)"},
        {"0", "CODE=10001\\r\\nCODE=44113\\r\\n", 44113, 30,
         R"("buttons":{"1424":false,"1425":false,"1426":false,"1427":false},"topmost":false)"},
        {"0", "CODE=44113\\r\\nCODE=10001\\r\\n", 10001, 2,
         R"("buttons":{"1424":false,"1425":false,"1426":false,"1427":true},"topmost":false)"},
    };
    for (const auto& c : cases) {
        Root root;
        Simulator sim = UsbPrinter(root, Timeline({{0, c.answer}}));
        root.Write(root.Smd(true), "DRVSPA", "Printing", c.printing);
        const auto run = e2e::RunWindowMode(KMX_PSM, {"STM"}, root, root.Env());
        EXPECT_EQ(run.exitCode, 0) << c.answer;
        const auto events = Events(root);
        const int presented = Find(events, {kPresent, Code(c.code)});
        ASSERT_GE(presented, 0) << c.answer;
        EXPECT_TRUE(Has(events[static_cast<std::size_t>(presented)], Row(c.row))) << c.answer;
        EXPECT_TRUE(Has(events[static_cast<std::size_t>(presented)], c.buttons))
            << c.answer << "\n"
            << events[static_cast<std::size_t>(presented)];
    }
}

// The driver still sending the job: the window shows printing without asking the printer, and
// the alert has nothing left to say.
TEST(Window, WhileTheDriverSendsThePrinterIsNotAskedAndTheAlertEnds) {
    for (const char* mode : {"STM", "ALE"}) {
        const testsupport::LoopbackAddress address;
        Root root;
        root.UsePrinter(address.str());
        Simulator sim = Simulator::Udp(root, address.str(),
                                       Timeline({{0, "Status=PaperJam CODE=44113\\r\\n"}}));
        root.Write(root.Smd(), "DRVMSG", "msgSending", "1");
        const bool alert = std::string(mode) == "ALE";
        const auto run = alert ? e2e::RunProgram(KMX_PSM_NET, {mode}, root.Env(), 20)
                               : e2e::RunWindowMode(KMX_PSM_NET, {mode}, root, root.Env());
        EXPECT_EQ(run.exitCode, 0) << mode;
        EXPECT_FALSE(run.timedOut) << mode;
        EXPECT_EQ(sim.Count("GetStatus;"), 0) << mode;
        if (alert) {
            EXPECT_EQ(root.Read(root.Smd(), "DRVMSG", "msgResult"), "0");
            EXPECT_EQ(root.Read(root.Smd(), "DRVMSG", "msgWorking"), "0");
            EXPECT_EQ(root.Read(root.Smd(), "DRVMSG", "msgRun"), "0");
        } else {
            EXPECT_GE(Find(Events(root), {kPresent, Row(5)}), 0);
        }
    }
}

// A code the driver left for the monitor is taken as the status: the printer is not asked and
// the window keeps its row.
TEST(Window, ADriverCodeIsTakenWithoutAskingThePrinter) {
    Root root;
    Simulator sim = UsbPrinter(root, Timeline({{0, "Status=TonerLow CODE=10209\\r\\n"}}));
    e2e::Process monitor = e2e::Start(KMX_PSM, {"STM"}, root.Env());
    ASSERT_TRUE(WaitUntil([&] { return Find(Events(root), {kPresent, Code(10209)}) >= 0; }, 15));
    root.Write(root.Smd(true), "DRVMSG", "msgCode", "3016");
    // Let one poll read the code, then count.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const int asked = sim.Count("CheckStatus?");
    const std::size_t presented = Events(root).size();
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    EXPECT_EQ(sim.Count("CheckStatus?"), asked);
    const auto events = Events(root);
    EXPECT_EQ(CountBetween(events, kPresent, static_cast<int>(presented),
                           static_cast<int>(events.size())),
              0);
    monitor.Signal(SIGTERM);
    EXPECT_EQ(monitor.Wait(10), 0);
}

// A USB printer that goes away shows the communication error without popping up; found again,
// its first failed status check shows sleep, once, and then its status.
TEST(Window, ALostUsbPrinterIsFoundAgain) {
    Root root;
    std::optional<Simulator> sim;
    sim.emplace(root, UsbDevice(root));
    e2e::Process monitor = e2e::Start(KMX_PSM, {"STM"}, root.Env());
    ASSERT_TRUE(WaitUntil([&] { return sim->Count("CheckStatus?") >= 2; }, 15));
    sim->Stop();
    sim.reset();
    ASSERT_TRUE(WaitUntil([&] { return Find(Events(root), {kPresent, Code(50001)}) >= 0; }, 30));
    sim.emplace(root, UsbDevice(root),
                Timeline({{0, "\\x00\\xFFwaking up"}, {2, "Status=Ready CODE=10001\\r\\n"}}));
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto events = Events(root);
            const int lost = Find(events, {kPresent, Code(50001)});
            return Find(events, {kPresent, Code(10001)}, lost) > lost;
        },
        30));
    monitor.Signal(SIGTERM);
    EXPECT_EQ(monitor.Wait(20), 0);
    const auto events = Events(root);
    const int lost = Find(events, {kPresent, Code(50001)});
    const int back = Find(events, {kPresent, Code(40000)}, lost);
    const int ready = Find(events, {kPresent, Code(10001)}, lost);
    EXPECT_GE(back, 0);
    EXPECT_GT(ready, back);
    EXPECT_EQ(CountBetween(events, Code(40000), back + 1, static_cast<int>(events.size())), 0);
    EXPECT_EQ(CountBetween(events, kShow, lost, static_cast<int>(events.size())), 0);
}

// Garbage and a flood in the middle: the window goes on polling and presents the printer's
// state again once it answers properly (after the flood's backlog, which the pipe keeps, has
// been read).
TEST(Window, APrinterThatAnswersGarbageOrFloodsIsPolledOn) {
    Root root;
    std::string scenario = "passes = 1\n" + Timeline({{0, "Status=Ready CODE=10001\\r\\n"},
                                                      {1, "\\x00\\xFF\\x1B[2J\\x80garbage"},
                                                      {2, "{\\xA5*600}"},
                                                      {3, "Status=TonerLow CODE=10209\\r\\n"}});
    for (int i = 0; i < 4; ++i) scenario += "block = Status=TonerLow CODE=10209\\r\\n\n";
    scenario += "from = 4s\nreply = Status=Ready CODE=10001\\r\\n\n";
    Simulator sim = UsbPrinter(root, scenario);
    e2e::Process monitor = e2e::Start(KMX_PSM, {"STM"}, root.Env());
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto events = Events(root);
            const int flooded = Find(events, {kPresent, Code(10209)});
            return flooded >= 0 && Find(events, {kPresent, Code(10001)}, flooded) > flooded;
        },
        30));
    monitor.Signal(SIGTERM);
    EXPECT_EQ(monitor.Wait(20), 0);
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "StmInUse"), "0");
}

// A network printer that falls silent: the communication error, without popping up, then its
// status again.
TEST(Window, ASilentNetworkPrinterIsPolledOn) {
    const testsupport::LoopbackAddress address;
    Root root;
    root.UsePrinter(address.str());
    Simulator sim = Simulator::Udp(root, address.str(),
                                   Timeline({{0, "Status=Ready CODE=10001\\r\\n"},
                                             {1, "silence"},
                                             {8, "Status=Ready CODE=10001\\r\\n"}}));
    e2e::Process monitor = e2e::Start(KMX_PSM_NET, {"STM"}, root.Env());
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto events = Events(root);
            const int lost = Find(events, {kPresent, Code(50001)});
            return lost >= 0 && Find(events, {kPresent, Code(10001)}, lost) > lost;
        },
        40));
    monitor.Signal(SIGTERM);
    EXPECT_EQ(monitor.Wait(20), 0);
    const auto events = Events(root);
    EXPECT_EQ(CountBetween(events, kShow, Find(events, {kPresent, Code(50001)}),
                           static_cast<int>(events.size())),
              0);
}

// Signals end a window mode the way the tray menu's Exit does.
TEST(Window, SignalsEndTheWindowModesThroughTheNormalWayOut) {
    const testsupport::LoopbackAddress address;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        for (const bool usb : {true, false}) {
            Root root;
            root.UsePrinter(address.str());
            std::optional<Simulator> sim;
            if (usb) {
                sim.emplace(root, UsbDevice(root));
            } else {
                sim.emplace(root, std::vector<std::string>{"--udp", address.str()});
            }
            e2e::Process monitor = e2e::Start(usb ? KMX_PSM : KMX_PSM_NET, {"STM"}, root.Env());
            ASSERT_TRUE(WaitUntil([&] { return Find(Events(root), {kShow}) >= 0; }, 15));
            ASSERT_EQ(root.Read(root.WinIni(), "DRVSTM", "StmInUse"), "1");
            const auto signalled = std::chrono::steady_clock::now();
            monitor.Signal(sig);
            EXPECT_EQ(monitor.Wait(20), 0) << sig << usb;
            EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(3));
            EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "StmInUse"), "0") << sig << usb;
            EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "PgmCode"), "0") << sig << usb;
            EXPECT_EQ(root.Read(root.Smd(usb), "DRVMSG", "STMreaddata"), "0") << sig << usb;
            EXPECT_EQ(root.Read(root.Smd(usb), "DRVMSG", "msgWorking"), "1") << sig << usb;
        }
    }
}

}  // namespace
