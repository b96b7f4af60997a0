/*
 * Runs the suite's programs as real child processes and reads back what they leave: standard
 * output and error are captured in files, the trace is read as one event per line, and INI-style
 * files are parsed. Spawn is the single launch path. RunProgram and RunWindowMode wait on the
 * child at once. Process and Simulator keep the pid and reap it on Wait, Stop or destruction,
 * through WaitFor's polling loop. Root makes a fresh installation with the setup program and gives
 * the paths and environment a monitor needs. Simulator starts the printer simulator and reads back
 * its command log.
 */
#include "e2e/Harness.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/ProfileStore.h"

// POSIX does not require any header to declare environ, so it is declared here for
// MergedEnvironment to copy the current environment.
extern char** environ;

namespace e2e {
namespace {

// Waits for pid; its exit code, or -1 after timeoutSeconds (it is then killed).
int WaitFor(int pid, double timeoutSeconds);

using Clock = std::chrono::steady_clock;

// Copies the current environment, then applies each change in order. Every entry starting with the
// change's "NAME=" prefix is removed, and the change is added back unless it is only "NAME=". For
// example, "HOME=/r/home" replaces HOME, while "DISPLAY=" leaves DISPLAY unset in the child.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const std::string& change : extra) {
        const std::string name = change.substr(0, change.find('=') + 1);
        std::erase_if(env, [&](const std::string& v) { return v.starts_with(name); });
        if (change.size() > name.size() || change.back() != '=') env.push_back(change);
    }
    return env;
}

// The pointers point into strings, so that vector must not change or be destroyed while they are
// in use. The trailing nullptr ends the list, as exec-style calls need.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, which is how
// a missing log or trace reads.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Launches program by its path, since posix_spawn does not search PATH. Stdin comes from
// /dev/null, and stdout and stderr are truncated into outFile and errFile, or go to /dev/null when
// a name is empty. Returns the child's pid, or -1 when the spawn fails; the caller must reap it.
int Spawn(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& env, const std::string& outFile,
          const std::string& errFile) {
    // argv[0] is the program path itself, followed by args.
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp = MergedEnvironment(env);
    auto argp = Pointers(argv);
    auto envpp = Pointers(envp);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.empty() ? "/dev/null" : outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.empty() ? "/dev/null" : errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // posix_spawn reports failure through its return value; pid is forced to -1 so callers test
    // one value.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argp.data(), envpp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace

// errFile comes before outFile in this signature but after it in Spawn's, so the two are swapped
// when passed on.
Process Start(const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::string>& env, const std::string& errFile,
              const std::string& outFile) {
    return Process(Spawn(program, args, env, outFile, errFile));
}

// With a zero timeout, WaitFor reaps a child that has already ended, or kills a running one with
// SIGKILL and reaps it, so destruction never leaves a process behind. A moved-from or already
// waited object holds -1 and is skipped.
Process::~Process() {
    if (m_pid > 0) WaitFor(m_pid, 0);
}

void Process::Signal(int signal) const {
    if (m_pid > 0) ::kill(m_pid, signal);
}

// WNOWAIT leaves an ended child's status in place, so a later Wait still gets its exit code. Under
// WNOHANG, si_pid keeps the 0 it was zeroed to while the child is still running.
bool Process::Running() const {
    if (m_pid <= 0) return false;
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

// m_pid is cleared whatever the outcome, so the destructor does not wait again for a child already
// reaped or killed.
int Process::Wait(double timeoutSeconds) {
    const int code = m_pid > 0 ? WaitFor(m_pid, timeoutSeconds) : -1;
    m_pid = -1;
    return code;
}

namespace {

// Polls every 5 ms rather than blocking, so a deadline can be kept. A normal exit gives its
// status, a signal gives 128 plus its number (SIGTERM, 15, gives 143), and a waitpid error gives
// -1. Past the deadline the child is killed with SIGKILL and reaped before -1 is returned, so no
// zombie stays.
int WaitFor(int pid, double timeoutSeconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0) return -1;
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

// Output goes to files named out and err in a temporary folder and is read back after the wait.
// seconds covers both the spawn and the wait, which tests use to check how fast a run gives up.
Result RunProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env, double timeoutSeconds) {
    testsupport::TempDir io;
    const auto start = Clock::now();
    Result r;
    const int pid = Spawn(program, args, env, io / "out", io / "err");
    r.exitCode = pid < 0 ? -1 : WaitFor(pid, timeoutSeconds);
    // A failed spawn is not counted as a time-out; otherwise an exit code of -1 from WaitFor is.
    r.timedOut = pid >= 0 && r.exitCode == -1;
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.out = Slurp(io / "out");
    r.err = Slurp(io / "err");
    return r;
}

// Polls the trace every 10 ms for the exact text {"event":"show"} until showSeconds after start.
// Whether it appeared or not, the child then gets SIGTERM and up to 20 s to end before WaitFor
// kills it.
Result RunWindowMode(const std::string& program, const std::vector<std::string>& args,
                     const Root& root, const std::vector<std::string>& env, double showSeconds) {
    testsupport::TempDir io;
    const auto start = Clock::now();
    Result r;
    const int pid = Spawn(program, args, env, io / "out", io / "err");
    const auto deadline = start + std::chrono::duration<double>(showSeconds);
    // The whole trace is read again on each poll, so a show event anywhere in it counts.
    while (Slurp(root.Trace()).find(R"({"event":"show"})") == std::string::npos) {
        if (Clock::now() > deadline) {
            r.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pid >= 0) ::kill(pid, SIGTERM);
    r.exitCode = pid < 0 ? -1 : WaitFor(pid, 20);
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.out = Slurp(io / "out");
    r.err = Slurp(io / "err");
    return r;
}

// done is tried before the deadline is checked, so a condition that is already true returns true
// at once, even with zero seconds.
bool WaitUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A missing trace gives no events.
std::vector<std::string> Events(const Root& root) {
    std::ifstream in(root.Trace(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool Has(const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
}

// A from below 0 is treated as 0. Every part must be a substring of the same line; with an empty
// parts list, the first line at from matches.
int Find(const std::vector<std::string>& events, std::initializer_list<std::string> parts,
         int from) {
    for (int i = std::max(from, 0); i < static_cast<int>(events.size()); ++i) {
        bool all = true;
        for (const std::string& p : parts) all = all && Has(events[static_cast<std::size_t>(i)], p);
        if (all) return i;
    }
    return -1;
}

// Counts the lines holding part in the half-open range [from, to). A to past the end is clipped to
// the number of events.
int CountBetween(const std::vector<std::string>& events, const std::string& part, int from,
                 int to) {
    int n = 0;
    for (int i = std::max(from, 0); i < to && i < static_cast<int>(events.size()); ++i) {
        n += Has(events[static_cast<std::size_t>(i)], part) ? 1 : 0;
    }
    return n;
}

// Steps from one present event to the next through Find and stops at the first index not below to.
// The number right after "code": is read with atoi, so a line holding "code":19 gives 19. A
// present event with no code field gives -1, and a non-numeric value gives 0.
std::vector<int> PresentedCodes(const std::vector<std::string>& events, int from, int to) {
    std::vector<int> codes;
    const std::string field = "\"code\":";
    for (int i = Find(events, {R"({"event":"present")"}, from); i >= 0 && i < to;
         i = Find(events, {R"({"event":"present")"}, i + 1)) {
        const std::string& line = events[static_cast<std::size_t>(i)];
        const std::size_t at = line.find(field);
        codes.push_back(at == std::string::npos ? -1 : std::atoi(line.c_str() + at + field.size()));
    }
    return codes;
}

// A path that is not a regular file (absent, a folder, or an error) returns with regular false and
// nothing read.
IniFile ReadIni(const std::string& path) {
    IniFile ini;
    std::error_code error;
    ini.regular = std::filesystem::is_regular_file(path, error);
    if (!ini.regular) return ini;
    std::istringstream in(Slurp(path));
    std::string section;
    for (std::string line; std::getline(in, line);) {
        // Drops a trailing CR so files written with CRLF line ends parse like LF ones.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Lines holding only spaces and tabs count as blank.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        // A header needs both brackets with no surrounding spaces; "[DRVGET]" sets section to
        // DRVGET. Keys before any header get an empty section and are stored as "/Key".
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
        } else if (const std::size_t eq = line.find('='); eq != std::string::npos && eq > 0) {
            ini.keys[section + "/" + line.substr(0, eq)] = line.substr(eq + 1);
        } else {
            ini.badLines.push_back(line);
        }
    }
    return ini;
}

// Polls every 5 ms. A path that exists as anything, not only as a file, ends the wait.
bool WaitForFile(const std::string& path, double timeoutSeconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!std::filesystem::exists(path)) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Runs the setup program with --no-autostart against this root, with its home inside the root. It
// throws with setup's standard error when setup does not exit with 0, so a constructed Root is
// always an installed one. The USB device folder is made afterwards.
Root::Root() {
    // What a driver's installation leaves, made the way a person without a driver makes it.
    const Result setup = RunProgram(KMX_SETUP, {"--no-autostart"},
                                    {"KMX4410RS_ROOT=" + path(), "HOME=" + path() + "/home"});
    if (setup.exitCode != 0) throw std::runtime_error("kmx4410rs-setup failed: " + setup.err);
    std::filesystem::create_directories(UsbDevices());
}

// Each file has a USB and a network variant; the network one is the default.
std::string Root::Smd(bool usb) const {
    return path() + "/Program Files/VELM/KMX4410RS/" +
           (usb ? "KMX4410RS_SMD.DAT" : "KMX4410RS_SMD_NET.DAT");
}

std::string Root::Message(bool usb) const {
    return path() + "/windows/system32/spool/drivers/x64/3/" +
           (usb ? "KMX4410RS_RES.DAT" : "KMX4410RS_RES_NET.DAT");
}

std::string Root::PrinterList() const {
    return path() + "/Program Files/VELM/VELMPRINTER.DAT";
}

// The empty entries remove DISPLAY, WAYLAND_DISPLAY and XDG_DATA_HOME from the child's environment
// (see MergedEnvironment). Tests that want a display append their own entries after these.
std::vector<std::string> Root::Env() const {
    return {"KMX4410RS_ROOT=" + path(),
            "KMX4410RS_TRACE=" + Trace(),
            "KMX4410RS_USB_DEVICES=" + UsbDevices(),
            "DISPLAY=",
            "WAYLAND_DISPLAY=",
            "XDG_DATA_HOME="};
}

// A fresh ProfileStore serves each call. Tests compare with the "<missing>" default to tell an
// absent key from an empty value.
std::string Root::Read(const std::string& file, const std::string& section, const std::string& key,
                       const char* def) const {
    return platform::ProfileStore().ReadString(file, section, key, def, 4096);
}

void Root::Write(const std::string& file, const std::string& section, const std::string& key,
                 const std::string& value) const {
    platform::ProfileStore().WriteString(file, section, key, value);
}

// Removes the first "[FW_MSG]" and everything after it, up to and including the newline before the
// next line starting with '['. Without a later section, the rest of the file goes. For example,
// "A=1\n[FW_MSG]\nk=v\n[B]\n" becomes "A=1\n[B]\n". A file without the section is not rewritten.
void Root::DropFirmwareMessages(bool usb) const {
    std::string text = testsupport::ReadFile(Message(usb));
    const std::size_t from = text.find("[FW_MSG]");
    if (from == std::string::npos) return;
    const std::size_t to = text.find("\n[", from);
    text.erase(from, to == std::string::npos ? std::string::npos : to + 1 - from);
    testsupport::WriteFile(Message(usb), text);
}

void Root::UsePrinter(const std::string& address) const {
    Write(WinIni(), "DRVSTM_KMX4410RS", "PrintPortInUse", address);
}

// The function-local serial gives each simulator in this process its own log, ready, scenario and
// error files under the root.
Simulator::Simulator(const Root& root, const std::vector<std::string>& transportArgs,
                     const std::string& scenario) {
    static int serial = 0;
    const std::string stem = root.path() + "/sim" + std::to_string(++serial);
    m_log = stem + ".log";
    std::vector<std::string> args = transportArgs;
    args.insert(args.end(), {"--log", m_log, "--ready-file", stem + ".ready"});
    if (!scenario.empty()) {
        // The temporary ofstream is closed at the end of this statement, so the file is complete
        // before the simulator starts.
        std::ofstream(stem + ".scenario", std::ios::binary) << scenario;
        args.insert(args.end(), {"--scenario", stem + ".scenario"});
    }
    // Stdout is discarded; stderr goes to a file, kept for the failure message below.
    m_pid = Spawn(KMX_PRINTER_SIM, args, {}, "", stem + ".err");
    // A simulator that cannot listen (its address taken) ends the test with its reason.
    if (!WaitForFile(stem + ".ready")) {
        // A throwing constructor runs no destructor, so the process must be stopped here or it
        // would outlive the test.
        Stop();
        throw std::runtime_error("the printer simulator did not start: " + Slurp(stem + ".err"));
    }
}

Simulator::~Simulator() {
    Stop();
}

// Simulator has a deleted copy and no move, so returning it by value relies on C++17's guaranteed
// elision of the prvalue; callers must initialise directly from the call.
Simulator Simulator::Udp(const Root& root, const std::string& address,
                         const std::string& scenario) {
    return Simulator(root, {"--udp", address}, scenario);
}

// Waits up to 10 s after SIGTERM, after which WaitFor kills and reaps the process. m_pid becomes
// -1, so the destructor's call returns -1 without signalling.
int Simulator::Stop() {
    if (m_pid < 0) return -1;
    ::kill(m_pid, SIGTERM);
    const int code = WaitFor(m_pid, 10);
    m_pid = -1;
    return code;
}

// Each log line is read as "<ms> <field> <command>". ms is the leading number, and the command is
// everything after the second space, so it may hold spaces. Lines with fewer than two spaces are
// skipped. For example, "120 x Version?" gives {120, "Version?"}.
std::vector<Simulator::Received> Simulator::Log() const {
    std::vector<Received> log;
    std::istringstream in(Slurp(m_log));
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t first = line.find(' ');
        const std::size_t second = line.find(' ', first + 1);
        if (second != std::string::npos) {
            log.push_back({std::atoi(line.c_str()), line.substr(second + 1)});
        }
    }
    return log;
}

std::vector<std::string> Simulator::Commands() const {
    std::vector<std::string> commands;
    for (const Received& r : Log()) commands.push_back(r.command);
    return commands;
}

// A received command counts only when it is the given command repeated a whole number of times.
// With command "X=1;", a received "X=1;X=1;" adds 2, while "X=1;X" or "Y=1;" adds 0.
int Simulator::Arrivals(const std::string& command) const {
    int n = 0;
    for (const std::string& c : Commands()) {
        std::size_t times = 0;
        while (c.compare(times * command.size(), command.size(), command) == 0) ++times;
        if (!command.empty() && times * command.size() == c.size()) n += static_cast<int>(times);
    }
    return n;
}

// Counts exact matches only; joined writes such as "X=1;X=1;" are not counted here.
int Simulator::Count(const std::string& command) const {
    int n = 0;
    for (const std::string& c : Commands()) n += c == command ? 1 : 0;
    return n;
}

}  // namespace e2e
