// End-to-end harness: a fresh root laid out as the driver's installation leaves it, the
// printer simulator as a real process on its own loopback address, and the real programs.
#pragma once

#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace e2e {

struct Result {
    int exitCode = -1;
    bool timedOut = false;
    std::string out;
    std::string err;
    double seconds = 0;
};

// Runs program with args and extra environment ("NAME=value"; "NAME=" alone removes NAME),
// killing it after timeoutSeconds.
Result RunProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env, double timeoutSeconds = 30);

// A program started in the background. It is killed and reaped when the object goes, so a
// test that fails half-way leaves nothing running.
class Process {
  public:
    explicit Process(int pid) : m_pid(pid) {}
    ~Process();
    Process(Process&& other) noexcept : m_pid(other.m_pid) { other.m_pid = -1; }
    Process& operator=(Process&&) = delete;
    Process(const Process&) = delete;

    int pid() const { return m_pid; }
    void Signal(int signal) const;
    // It has not ended yet (an ended one stays waitable).
    bool Running() const;
    // Its exit code (128 + the signal that ended it), or -1 after timeoutSeconds, when it is
    // killed.
    int Wait(double timeoutSeconds = 30);

  private:
    int m_pid;
};

Process Start(const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::string>& env, const std::string& errFile = "",
              const std::string& outFile = "");

bool WaitForFile(const std::string& path, double timeoutSeconds = 10);

// Polls done() every 20 ms for up to seconds.
bool WaitUntil(const std::function<bool()>& done, double seconds);

class Root;

// The trace's lines, one event each.
std::vector<std::string> Events(const Root& root);
bool Has(const std::string& line, const std::string& part);
// Index of the first event at or after from that holds every part, or -1.
int Find(const std::vector<std::string>& events, std::initializer_list<std::string> parts,
         int from = 0);
int CountBetween(const std::vector<std::string>& events, const std::string& part, int from, int to);
// The codes of the "present" events from `from` up to (not including) `to`, in order.
std::vector<int> PresentedCodes(const std::vector<std::string>& events, int from = 0,
                                int to = std::numeric_limits<int>::max());

// An exchange file as a reader sees it: whole when every line is a section header, a
// key=value pair or blank.
struct IniFile {
    bool regular = false;                     // a regular file is there
    std::map<std::string, std::string> keys;  // "SECTION/Key" -> value
    std::vector<std::string> badLines;        // lines that are none of the three
};
IniFile ReadIni(const std::string& path);

// Runs a window mode until its window has been shown (the trace's "show" event), then ends it
// with SIGTERM, as the session's end would. timedOut when the window never showed.
Result RunWindowMode(const std::string& program, const std::vector<std::string>& args,
                     const Root& root, const std::vector<std::string>& env,
                     double showSeconds = 15);

class Root {
  public:
    Root();
    const std::string& path() const { return m_dir.path(); }
    std::string Smd(bool usb = false) const;
    std::string Message(bool usb = false) const;
    std::string PrinterList() const;
    std::string WinIni() const { return path() + "/windows/win.ini"; }
    std::string Trace() const { return path() + "/trace.jsonl"; }
    std::string UsbDevices() const { return path() + "/usb"; }
    // The environment a monitor of this root runs with: no display, a trace, simulated USB.
    std::vector<std::string> Env() const;

    std::string Read(const std::string& file, const std::string& section, const std::string& key,
                     const char* def = "<missing>") const;
    void Write(const std::string& file, const std::string& section, const std::string& key,
               const std::string& value) const;
    // The window texts as a driver without firmware messages leaves them: no section FW_MSG
    // (the root starts with the texts the suite ships).
    void DropFirmwareMessages(bool usb = false) const;
    // Points the network monitor at address.
    void UsePrinter(const std::string& address) const;

  private:
    testsupport::TempDir m_dir;
};

class Simulator {
  public:
    // scenario: the text of a scenario file, or empty for the built-in one.
    Simulator(const Root& root, const std::vector<std::string>& transportArgs,
              const std::string& scenario = "");
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    static Simulator Udp(const Root& root, const std::string& address,
                         const std::string& scenario = "");

    struct Received {
        int ms = 0;  // since the simulator started, the clock of the scenario's periods
        std::string command;
    };
    // The commands received so far, in order.
    std::vector<Received> Log() const;
    std::vector<std::string> Commands() const;
    int Count(const std::string& command) const;
    // How often command came in, also where writes of it were read as one command (the pipe
    // keeps no boundaries between writes nobody has read yet).
    int Arrivals(const std::string& command) const;
    // SIGTERM; the exit code.
    int Stop();

  private:
    std::string m_log;
    int m_pid = -1;
};

}  // namespace e2e
