/*
 * Starts the simulator as a child process and follows it by polling waitpid. The constructor
 * appends --ready-file, spawns the program with its stderr sent to a file, then checks every 5 ms
 * until that file appears, the child ends or 20 s pass; only the first of these sets m_ready.
 * Running reaps the child without blocking and latches m_ended, and Stop, Wait and the destructor
 * all go through it, so the exit status is collected once. Exit codes follow the shell convention
 * of 128 plus the signal number.
 */
#include "SimProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace simtest {
namespace {

// Generous: sanitizer builds start slowly on a busy machine.
constexpr auto kBound = std::chrono::seconds(20);

// posix_spawn takes mutable char pointers, so argv points into local copies that stay alive until
// the spawn returns; the program path comes first and a null pointer ends the list.
pid_t Spawn(const std::vector<std::string>& args, const std::string& stderrPath) {
    std::vector<char*> argv;
    std::string program = KMX_PRINTER_SIM;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 is opened onto stderrPath with truncation, so the file holds only this run's
    // output.
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno; any nonzero value means no
    // child exists.
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + program);
    return pid;
}

// True for any path that stat succeeds on, whatever kind of entry it is.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

SimProcess::SimProcess(std::vector<std::string> args, const std::string& readyFile,
                       const std::string& stderrPath) {
    args.push_back("--ready-file");
    args.push_back(readyFile);
    m_pid = Spawn(args, stderrPath);
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    // The loop also stops when the child exits, so a program that fails at startup returns at once
    // with m_ready still false.
    while (std::chrono::steady_clock::now() < deadline && Running()) {
        if (Exists(readyFile)) {
            m_ready = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

SimProcess::~SimProcess() {
    // Kills and reaps a child still running when a test ends early, so no stray process outlives
    // the test.
    if (Running()) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &m_status, 0);
    }
}

bool SimProcess::Running() {
    if (m_ended) return false;
    // After a successful reap the pid can't be waited on again, so m_ended latches and later calls
    // return false without calling waitpid.
    m_ended = ::waitpid(m_pid, &m_status, WNOHANG) == m_pid;
    return !m_ended;
}

int SimProcess::Stop(int signal) {
    if (Running()) ::kill(m_pid, signal);
    return Wait();
}

int SimProcess::Wait() {
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (Running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!m_ended) return -1;
    // A child killed by SIGKILL (9) gives 128 + 9 = 137.
    if (WIFSIGNALED(m_status)) return 128 + WTERMSIG(m_status);
    return WEXITSTATUS(m_status);
}

int SimProcess::Run(std::vector<std::string> args, const std::string& stderrPath) {
    // The constructor returns once the program is ready or has ended; if it is ready and keeps
    // running, Wait gives -1 after 20 s and the destructor kills it.
    SimProcess process(std::move(args), stderrPath + ".ready", stderrPath);
    return process.Wait();
}

}  // namespace simtest
