// One run of the simulator program for a test: started with a ready file, stopped by signal.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace simtest {

class SimProcess {
  public:
    // Starts the program with these arguments plus --ready-file, and waits (boundedly) until
    // it listens or exits. stderr goes to `stderrPath`.
    SimProcess(std::vector<std::string> args, const std::string& readyFile,
               const std::string& stderrPath);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool ready() const { return m_ready; }
    pid_t pid() const { return m_pid; }
    bool Running();

    // Sends the signal and returns the exit code (128 + signal when killed, -1 when it
    // does not end in time).
    int Stop(int signal);

    // The exit code of a run that ends by itself.
    int Wait();

    // Runs the program to its end and returns the exit code.
    static int Run(std::vector<std::string> args, const std::string& stderrPath);

  private:
    pid_t m_pid = -1;
    bool m_ready = false;
    int m_status = 0;
    bool m_ended = false;
};

}  // namespace simtest
