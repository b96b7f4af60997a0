// Faults injected end to end: a printer that is silent, late, wrong, flooding or dying, a USB
// device that goes away, exchange files that are deleted, read-only, cut, replaced by a folder
// or on a full disk, each against both monitors in the window mode or the query mode. Every
// case ends within the system's time-outs, leaves every exchange file whole and says what the
// monitor presented or wrote.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/Harness.h"
#include "support/LoopbackAddress.h"

namespace {

namespace fs = std::filesystem;
using e2e::Events;
using e2e::Find;
using e2e::PresentedCodes;
using e2e::Root;
using e2e::Simulator;
using e2e::WaitUntil;

enum class Build { Usb, Net };

const char* Name(Build b) {
    return b == Build::Usb ? "Usb" : "Net";
}

const char* Program(Build b) {
    return b == Build::Usb ? KMX_PSM : KMX_PSM_NET;
}

const char* StatusCommand(Build b) {
    return b == Build::Usb ? "CheckStatus?" : "GetStatus;";
}

// Seconds between two polls of the window.
double PollSeconds(Build b) {
    return b == Build::Usb ? 1.0 : 3.0;
}

constexpr const char* kPrinterId = "USB\\VID_0EFD&PID_0097&REV_0100";
const std::string kShow = R"({"event":"show"})";
const std::string kReady = "reply = Status=Ready CODE=10001\\r\\n\n";
const std::string kJam = "reply = Status=PaperJam CODE=44113\\r\\n\n";

// The printer of one build: a simulated USB device, or a network printer on a loopback
// address of its own that the root points the network monitor at.
class Printer {
  public:
    Printer(const Root& root, Build build, const std::string& scenario) {
        if (build == Build::Usb) {
            m_sim.emplace(
                root,
                std::vector<std::string>{"--usb-device", Device(root), "--hardware-id", kPrinterId},
                scenario);
        } else {
            m_address.emplace();
            root.UsePrinter(*m_address);
            m_sim.emplace(root, std::vector<std::string>{"--udp", m_address->str()}, scenario);
        }
    }
    static std::string Device(const Root& root) { return root.UsbDevices() + "/printer"; }
    Simulator& sim() { return *m_sim; }

  private:
    std::optional<testsupport::LoopbackAddress> m_address;
    std::optional<Simulator> m_sim;
};

// Every key of `before` is still in `after`, with its value unless it is in a section the
// monitor writes, and `after` is whole but for the lines the fault itself made.
void ExpectKeysKept(const e2e::IniFile& before, const e2e::IniFile& after,
                    const std::vector<std::string>& badLinesAllowed = {}) {
    ASSERT_TRUE(after.regular);
    for (const std::string& line : after.badLines) {
        EXPECT_NE(std::find(badLinesAllowed.begin(), badLinesAllowed.end(), line),
                  badLinesAllowed.end())
            << "torn line: " << line;
    }
    for (const auto& [key, value] : before.keys) {
        const auto it = after.keys.find(key);
        ASSERT_NE(it, after.keys.end()) << "lost " << key;
        if (!key.starts_with("DRVMSG/") && !key.starts_with("DRVGET/") &&
            !key.starts_with("DRVSET/")) {
            EXPECT_EQ(it->second, value) << key;
        }
    }
}

// ---------------------------------------------------------------------------------------
// "INI" with a fault in the answers to "Features?" (or, for the flood, after "Version?").
// "Version?" answers properly, so its keys show that the run got that far; a failing
// "Features?" ends the run there.

struct QueryCase {
    const char* name;
    Build build;
    std::string scenario;
    const char* sleepMode;  // DRVGET SleepMode afterwards; nullptr: not fixed
    int featuresSent;       // "Features?" the printer received; -1: not checked
    const char* traced;     // a part of the trace that must be there
    double minSeconds;
    double maxSeconds;
};

void PrintTo(const QueryCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string kFeatures = "reply = SleepMode=15 CODE=00200\\r\\n\n";

std::string SilentInPass(int pass) {
    std::string s = "[Features?]\n";
    for (int p = 1; p <= 3; ++p) s += p == pass ? "silence\n" : kFeatures;
    return s;
}

std::string Flood() {
    std::string s = "[Version?]\nreply = FWVersion=V1.02;OPLVersion=1234 CODE=00001\\r\\n\n";
    for (int i = 0; i < 20; ++i) s += "block = unasked " + std::to_string(i) + "\\r\\n\n";
    return s;
}

const std::string kTimeout = R"({"event":"timeout","ms":10000})";
const std::string kNothing = R"({"event":"answer","codes":[]})";

std::vector<QueryCase> QueryCases() {
    std::vector<QueryCase> cases;
    // Silence in any pass of the three empties the table: nothing of "Features?" is
    // written. Over UDP the silent receive closes the socket and later passes send nothing;
    // over USB the later passes still write (the write then reports the printer gone).
    const char* usbSilent[] = {"UsbSilentInPass1", "UsbSilentInPass2", "UsbSilentInPass3"};
    const char* netSilent[] = {"NetSilentInPass1", "NetSilentInPass2", "NetSilentInPass3"};
    for (int pass = 1; pass <= 3; ++pass) {
        cases.push_back({usbSilent[pass - 1], Build::Usb, SilentInPass(pass), "<missing>", 3,
                         kTimeout.c_str(), 9.5, 20});
        cases.push_back({netSilent[pass - 1], Build::Net, SilentInPass(pass), "<missing>", pass,
                         kNothing.c_str(), 0.4, 5});
    }
    const std::string garbage = "[Features?]\nreply = \\x80\\xFFgarbage\\x1B[2J CODE=0020\\r\\n\n";
    cases.push_back({"UsbGarbage", Build::Usb, garbage, "<missing>", 3, kNothing.c_str(), 0, 5});
    cases.push_back({"NetGarbage", Build::Net, garbage, "<missing>", 3, kNothing.c_str(), 0, 5});
    // The answer's tail past the 512 bytes read is lost; the record in front is decoded and
    // the run goes on.
    cases.push_back({"NetOversize", Build::Net,
                     "[Features?]\nreply = SleepMode=15 CODE=00200\\r\\n{X*600}\n", "15", 3,
                     R"({"event":"answer","codes":[200]})", 0, 5});
    // Over USB the rest of each answer stays in the pipe and is read as the start of the next
    // one, so which reads find a record depends on the printer's timing: the run ends, and
    // writes only what the records it read carry.
    cases.push_back({"UsbOversize", Build::Usb,
                     "[Features?]\nreply = SleepMode=15 CODE=00200\\r\\n{X*600}\n", nullptr, 3,
                     R"({"event":"send","command":"Features?","ok":true})", 0, 35});
    // Unasked answers after "Version?" are read one per pass by "Features?", which then has
    // no record.
    cases.push_back({"UsbFlood", Build::Usb, Flood(), "<missing>", 3, kNothing.c_str(), 0, 8});
    cases.push_back({"NetFlood", Build::Net, Flood(), "<missing>", 3, kNothing.c_str(), 0, 5});
    // An answer after the time-out is one that never came.
    cases.push_back({"UsbLateAnswer", Build::Usb, "[Features?]\n" + kFeatures + "delay = 10500\n",
                     "<missing>", 3, kTimeout.c_str(), 9.5, 20});
    cases.push_back({"NetLateAnswer", Build::Net, "[Features?]\n" + kFeatures + "delay = 800\n",
                     "<missing>", 1, kNothing.c_str(), 0.4, 5});
    // The printer dies after 20 bytes of its answer: no record; over USB the next read finds
    // the pipe hung up or the next write finds no reader, over UDP the next receive times out.
    const std::string dies = "[Features?]\nreply = SleepMode=15 CODE=00200\\r\\n\ndie-after = 20\n";
    cases.push_back(
        {"UsbKilledMidAnswer", Build::Usb, dies, "<missing>", 1, R"(-failed","device":")", 0, 5});
    cases.push_back(
        {"NetKilledMidAnswer", Build::Net, dies, "<missing>", 1, kNothing.c_str(), 0, 5});
    return cases;
}

class QueryFault : public testing::TestWithParam<QueryCase> {};

TEST_P(QueryFault, EndsInTimeWritesWhatCameAndKeepsTheFileWhole) {
    const QueryCase& c = GetParam();
    const bool usb = c.build == Build::Usb;
    Root root;
    Printer printer(root, c.build, "base = default\n" + c.scenario);
    root.Write(root.Smd(usb), "KEEP", "DriverKey", "kept");
    const e2e::IniFile before = e2e::ReadIni(root.Smd(usb));

    const e2e::Result run = e2e::RunProgram(Program(c.build), {"INI"}, root.Env(), 40);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_GE(run.seconds, c.minSeconds);
    EXPECT_LE(run.seconds, c.maxSeconds);
    EXPECT_EQ(root.Read(root.Smd(usb), "DRVGET", "FWVersion"), "V1.02");
    if (c.sleepMode) {
        EXPECT_EQ(root.Read(root.Smd(usb), "DRVGET", "SleepMode"), c.sleepMode);
    }
    if (c.featuresSent >= 0) {
        // The last writes may still be on their way through the pipe.
        WaitUntil([&] { return printer.sim().Arrivals("Features?") >= c.featuresSent; }, 3);
        EXPECT_EQ(printer.sim().Arrivals("Features?"), c.featuresSent);
    }
    if (c.sleepMode && std::string(c.sleepMode) == "<missing>") {
        EXPECT_EQ(printer.sim().Count("SER.Features?"), 0);  // the run ended at the fault
    } else if (c.sleepMode) {
        EXPECT_EQ(root.Read(root.Smd(usb), "DRVGET", "EngFWVer"), "E1.07");
    }
    const std::string trace = testsupport::ReadFile(root.Trace());
    EXPECT_NE(trace.find(c.traced), std::string::npos) << c.traced << "\n" << trace;
    EXPECT_EQ(root.Read(root.Smd(usb), "DRVMSG", "STMreaddata"), "0");
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "StmInUse"), "0");
    ExpectKeysKept(before, e2e::ReadIni(root.Smd(usb)));
}

INSTANTIATE_TEST_SUITE_P(Cases, QueryFault, testing::ValuesIn(QueryCases()),
                         [](const testing::TestParamInfo<QueryCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------
// The window ("STM") while the printer misbehaves: the codes it presents, in order.

enum class Action { None, RemoveAndRestoreDevice };

struct WindowCase {
    const char* name;
    Build build;
    std::string scenario;
    Action action;
    std::vector<int> presented;  // the codes of the "present" events, in order
    bool exact;                  // or only the first ones
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Status(const std::string& replies) {
    return "[*status]\n" + replies;
}

const std::string kGarbage = "reply = \\x80\\xFFgarbage CODE=1000\\r\\n\n";
const std::string kOversizeJam = "reply = Status=PaperJam CODE=44113\\r\\n{X*600}\n";
const std::string kDyingJam = kJam + "die-after = 9\n";

std::vector<WindowCase> WindowCases() {
    std::string flood = "passes = 1\n" + Status(kJam);
    for (int i = 0; i < 8; ++i) flood += "block = \\x80unasked " + std::to_string(i) + "\\r\\n\n";
    return {
        // An answer without a record: over USB the first failed check shows sleep, once;
        // the network build's check took an answer and keeps the row.
        {"UsbGarbage",
         Build::Usb,
         Status(kReady + kGarbage + kJam),
         Action::None,
         {10001, 40000, 44113},
         true},
        {"NetGarbage",
         Build::Net,
         Status(kReady + kGarbage + kJam),
         Action::None,
         {10001, 44113},
         true},
        // 640 bytes: the record in front is read. Over USB the rest stays in the pipe and
        // comes with later reads, so only the start is fixed.
        {"UsbOversize",
         Build::Usb,
         Status(kReady + kOversizeJam),
         Action::None,
         {10001, 44113},
         false},
        {"NetOversize",
         Build::Net,
         Status(kReady + kOversizeJam),
         Action::None,
         {10001, 44113},
         true},
        // Unasked datagrams queue up and are read one a poll: never a row of their own.
        {"NetFlood", Build::Net, flood, Action::None, {44113}, true},
        // An answer later than the receive time-out never counts: the communication error,
        // the window hidden, and each poll times out again on a new socket.
        {"NetLateAnswer",
         Build::Net,
         Status(kReady + kReady + "delay = 800\n"),
         Action::None,
         {10001, 50001},
         true},
        // Silent from the second status check on: one read time-out, the communication error,
        // and found again at every poll to time out again.
        {"UsbSilent", Build::Usb, Status(kReady + "silence\n"), Action::None, {10001, 50001}, true},
        // The printer dies after 9 bytes of its third answer.
        {"UsbKilledMidAnswer",
         Build::Usb,
         Status(kReady + kReady + kDyingJam),
         Action::None,
         {10001, 40000, 50001},
         true},
        {"NetKilledMidAnswer",
         Build::Net,
         Status(kReady + kReady + kDyingJam),
         Action::None,
         {10001, 50001},
         true},
        // The device folder goes away and comes back while the window polls.
        {"UsbDeviceRemovedAndRestored",
         Build::Usb,
         Status(kReady),
         Action::RemoveAndRestoreDevice,
         {10001, 50001, 10001},
         true},
        // Found again, the isolator that gave its identity is silent: the authentication
        // failed, the window only probes and shows sleep.
        {"UsbIsolatorSilentAfterSuccess",
         Build::Usb,
         Status(kReady) + "[*isolator]\nreply = 417730ABCDQVT123\nafter-last = silence\n",
         Action::RemoveAndRestoreDevice,
         {10001, 50001, 40000},
         true},
    };
}

class WindowFault : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowFault, PresentsTheFaultsRowsInOrderAndEndsOnSigterm) {
    const WindowCase& c = GetParam();
    const bool usb = c.build == Build::Usb;
    Root root;
    Printer printer(root, c.build, c.scenario);
    root.Write(root.Smd(usb), "KEEP", "DriverKey", "kept");
    const e2e::IniFile before = e2e::ReadIni(root.Smd(usb));
    e2e::Process monitor = e2e::Start(Program(c.build), {"STM"}, root.Env());
    const auto presented = [&] { return PresentedCodes(Events(root)); };
    const auto reached = [&](std::size_t n) {
        return WaitUntil([&] { return presented().size() >= n; }, 40);
    };

    int askedAtRestore = -1;
    if (c.action == Action::RemoveAndRestoreDevice) {
        const std::string away = root.path() + "/away";
        ASSERT_TRUE(reached(1));
        fs::rename(Printer::Device(root), away);
        ASSERT_TRUE(reached(2)) << ::testing::PrintToString(presented());
        askedAtRestore = printer.sim().Count(StatusCommand(c.build));
        fs::rename(away, Printer::Device(root));
    }
    ASSERT_TRUE(reached(c.presented.size())) << ::testing::PrintToString(presented());
    // One poll more, for a row that should not come.
    std::this_thread::sleep_for(std::chrono::duration<double>(PollSeconds(c.build) + 0.3));
    // What it presented while it ran: a poll that the signal cuts short in its exchange
    // ends as one that got no answer, and may present that on its way out.
    const int running = static_cast<int>(Events(root).size());
    const auto signalled = std::chrono::steady_clock::now();
    monitor.Signal(SIGTERM);
    EXPECT_EQ(monitor.Wait(20), 0);
    // Even in the middle of a 10-second read.
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(5));

    const auto events = Events(root);
    std::vector<int> codes = PresentedCodes(events, 0, running);
    if (!c.exact && codes.size() > c.presented.size()) codes.resize(c.presented.size());
    EXPECT_EQ(codes, c.presented);
    // A lost printer hides the window; it never pops up for it.
    const int lost = Find(events, {R"({"event":"present")", "\"code\":50001,"});
    if (lost >= 0) {
        EXPECT_EQ(e2e::CountBetween(events, kShow, lost, static_cast<int>(events.size())), 0);
    }
    if (askedAtRestore >= 0 && c.presented.back() == 40000) {
        EXPECT_EQ(printer.sim().Count(StatusCommand(c.build)), askedAtRestore);  // probes only
        EXPECT_EQ(root.Read(root.Smd(usb), "DRVMSG", "IdenRet"), "1");
        EXPECT_EQ(root.Read(root.Smd(usb), "DRVMSG", "Iden"), "");
    }
    EXPECT_EQ(root.Read(root.Smd(usb), "DRVMSG", "STMreaddata"), "0");
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "StmInUse"), "0");
    ExpectKeysKept(before, e2e::ReadIni(root.Smd(usb)));
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowFault, testing::ValuesIn(WindowCases()),
                         [](const testing::TestParamInfo<WindowCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------
// The SMD file changed under the window: the printer says ready, then a jam; the fault comes
// right after the window presented ready. The window goes on polling and pops up for the
// jam whatever became of the file, and leaves it whole.

enum class FileFault { Deleted, ReadOnly, Truncated, Directory };

struct FileCase {
    Build build;
    FileFault fault;
};

const char* Name(FileFault f) {
    switch (f) {
        case FileFault::Deleted:
            return "Deleted";
        case FileFault::ReadOnly:
            return "ReadOnly";
        case FileFault::Truncated:
            return "Truncated";
        case FileFault::Directory:
            return "ReplacedByAFolder";
    }
    return "?";
}

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << Name(c.build) << Name(c.fault);
}

class ExchangeFileFault : public testing::TestWithParam<FileCase> {};

TEST_P(ExchangeFileFault, TheWindowPollsOnAndTheFileStaysWhole) {
    const FileCase& c = GetParam();
    const bool usb = c.build == Build::Usb;
    Root root;
    Printer printer(root, c.build, Status(kReady + kJam));
    const std::string smd = root.Smd(usb);
    for (int i = 1; i <= 10; ++i) root.Write(smd, "KEEP", "Key" + std::to_string(i), "value");
    e2e::Process monitor = e2e::Start(Program(c.build), {"STM"}, root.Env());
    ASSERT_TRUE(WaitUntil([&] { return !PresentedCodes(Events(root)).empty(); }, 30));
    const int faultAt = static_cast<int>(Events(root).size());

    std::string cutLine;
    e2e::IniFile kept;
    std::string frozen;
    switch (c.fault) {
        case FileFault::Deleted:
            ASSERT_TRUE(fs::remove(smd));
            break;
        case FileFault::ReadOnly:
            ASSERT_EQ(::chmod(smd.c_str(), 0444), 0);
            frozen = testsupport::ReadFile(smd);
            break;
        case FileFault::Truncated: {
            const std::string text = testsupport::ReadFile(smd);
            // Cut in the middle of a line, as a driver that died in its rewrite leaves it.
            std::size_t cut = text.size() / 2;
            while (cut < text.size() && (text[cut] == '\r' || text[cut] == '\n')) ++cut;
            ++cut;
            ASSERT_EQ(::truncate(smd.c_str(), static_cast<off_t>(cut)), 0);
            kept = e2e::ReadIni(smd);
            cutLine =
                text.substr(text.rfind('\n', cut - 1) + 1, cut - text.rfind('\n', cut - 1) - 1);
            if (!kept.keys.empty()) {
                // The cut line may read as a key=value with half its value: not the driver's.
                const std::size_t eq = cutLine.find('=');
                for (auto it = kept.keys.begin(); it != kept.keys.end();) {
                    it = eq != std::string::npos && it->first.ends_with("/" + cutLine.substr(0, eq))
                             ? kept.keys.erase(it)
                             : std::next(it);
                }
            }
            break;
        }
        case FileFault::Directory:
            ASSERT_TRUE(fs::remove(smd));
            ASSERT_TRUE(fs::create_directory(smd));
            break;
    }
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Find(Events(root), {R"({"event":"present")", "\"code\":44113,"}) >= 0;
        },
        30));
    const int asked = printer.sim().Count(StatusCommand(c.build));
    ASSERT_TRUE(
        WaitUntil([&] { return printer.sim().Count(StatusCommand(c.build)) >= asked + 1; }, 30));
    // What it presented while it ran: a poll that the signal cuts short in its exchange
    // ends as one that got no answer, and may present that on its way out.
    const int running = static_cast<int>(Events(root).size());
    monitor.Signal(SIGTERM);
    EXPECT_EQ(monitor.Wait(20), 0);

    const auto events = Events(root);
    EXPECT_GE(Find(events, {kShow}, faultAt), 0);  // popped up for the jam
    EXPECT_EQ(PresentedCodes(events, 0, running), (std::vector<int>{10001, 44113}));
    const int failed = Find(events, {R"({"event":"write-failed")", smd}, faultAt);
    const int written = Find(events, {R"({"event":"write","file":")" + smd + "\""}, faultAt);
    switch (c.fault) {
        case FileFault::Deleted: {
            // The monitor's next write made the file anew, with its own keys alone.
            const e2e::IniFile after = e2e::ReadIni(smd);
            ASSERT_TRUE(after.regular);
            EXPECT_TRUE(after.badLines.empty());
            EXPECT_EQ(after.keys.count("KEEP/Key1"), 0u);
            EXPECT_EQ(root.Read(smd, "DRVMSG", "STMreaddata"), "0");
            EXPECT_LT(failed, 0);
            break;
        }
        case FileFault::ReadOnly:
            EXPECT_EQ(testsupport::ReadFile(smd), frozen);
            EXPECT_GE(Find(events, {R"({"event":"write-failed")", smd, "read-only"}, faultAt), 0);
            EXPECT_LT(written, 0);
            break;
        case FileFault::Truncated:
            ExpectKeysKept(kept, e2e::ReadIni(smd), {cutLine});
            EXPECT_EQ(root.Read(smd, "DRVMSG", "STMreaddata"), "0");
            EXPECT_LT(failed, 0);
            break;
        case FileFault::Directory:
            EXPECT_TRUE(fs::is_directory(smd));
            EXPECT_TRUE(fs::is_empty(smd));
            EXPECT_GE(failed, 0);
            EXPECT_LT(written, 0);
            break;
    }
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "StmInUse"), "0");
}

std::vector<FileCase> FileCases() {
    std::vector<FileCase> cases;
    for (const Build b : {Build::Usb, Build::Net}) {
        for (const FileFault f :
             {FileFault::Deleted, FileFault::ReadOnly, FileFault::Truncated, FileFault::Directory})
            cases.push_back({b, f});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExchangeFileFault, testing::ValuesIn(FileCases()),
                         [](const testing::TestParamInfo<FileCase>& info) {
                             return std::string(Name(info.param.build)) + Name(info.param.fault);
                         });

// ---------------------------------------------------------------------------------------
// A full disk: the exchange files' folder on a small tmpfs with no byte left. "INI" ends as
// always; each write that needs room fails, is traced and said as a failure, and leaves the
// old file as it was; once there is room again the next run writes.

class FullDisk : public testing::TestWithParam<Build> {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
        m_folder = fs::path(root.Smd()).parent_path().string();
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& entry : fs::directory_iterator(m_folder))
            files.emplace_back(entry.path().string(), testsupport::ReadFile(entry.path().string()));
        if (::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        }
        m_mounted = true;
        for (const auto& [path, text] : files) testsupport::WriteFile(path, text);
    }
    void TearDown() override {
        if (m_mounted) {
            EXPECT_EQ(::umount2(m_folder.c_str(), MNT_DETACH), 0) << std::strerror(errno);
        }
    }

    // Fills the file system to its last byte.
    void Fill() {
        const int fd = ::open(Filler().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::string chunk(4096, 'F');
        while (::write(fd, chunk.data(), chunk.size()) > 0) {
        }
        while (::write(fd, chunk.data(), 1) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        ::close(fd);
    }
    std::string Filler() const { return m_folder + "/filler"; }

    Root root;
    std::string m_folder;
    bool m_mounted = false;
};

TEST_P(FullDisk, WritesFailAsFailuresAndTheOldFileStaysWhole) {
    const Build build = GetParam();
    const bool usb = build == Build::Usb;
    Printer printer(root, build, "");
    const std::string smd = root.Smd(usb);
    root.Write(smd, "KEEP", "DriverKey", "kept");
    const std::string old = testsupport::ReadFile(smd);
    Fill();

    const e2e::Result run = e2e::RunProgram(Program(build), {"INI"}, root.Env(), 40);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_LE(run.seconds, 10);
    EXPECT_EQ(testsupport::ReadFile(smd), old);  // flags turned in place turned back
    for (const auto& entry : fs::directory_iterator(m_folder)) {
        EXPECT_FALSE(entry.path().filename().string().ends_with(".kmx-tmp")) << entry.path();
    }
    const auto events = Events(root);
    EXPECT_GE(Find(events, {R"({"event":"write-failed")", smd, R"("key":"FWVersion")",
                            "No space left on device"}),
              0);
    EXPECT_LT(Find(events, {R"({"event":"write")", R"("section":"DRVGET")"}), 0);
    EXPECT_NE(run.err.find("cannot write " + smd + ": No space left on device"), std::string::npos)
        << run.err;
    EXPECT_EQ(printer.sim().Count("USBInfo?"), 3);  // the run went on to the end

    fs::remove(Filler());
    EXPECT_EQ(e2e::RunProgram(Program(build), {"INI"}, root.Env(), 40).exitCode, 0);
    EXPECT_EQ(root.Read(smd, "DRVGET", "FWVersion"), "V1.02");
    EXPECT_EQ(root.Read(smd, "KEEP", "DriverKey"), "kept");
}

INSTANTIATE_TEST_SUITE_P(Cases, FullDisk, testing::Values(Build::Usb, Build::Net),
                         [](const testing::TestParamInfo<Build>& info) {
                             return std::string(Name(info.param));
                         });

}  // namespace
