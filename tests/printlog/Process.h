// The recorder as a real process in a given root, with its standard output and error caught.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace printlogtest {

// Forks and runs the executable given by KMX_PRINTLOG_EXE with KMX4410RS_ROOT set to the given
// root. Standard output and standard error go to pipes, and only Wait fills Stdout and Stderr. A
// child that is never reaped is killed and reaped in the destructor.
class Process {
  public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    // env: variables set for the process besides the root.
    Process(const std::string& root, const std::vector<std::string>& args,
            const Environment& env = {}) {
        int out[2];
        int err[2];
        // If a pipe cannot be made, the constructor returns before forking, so no child is
        // started.
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
        std::vector<std::string> argStrings{KMX_PRINTLOG_EXE};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The argument vector is built before the fork, so the child only redirects output, sets
        // variables and calls execv.
        for (auto& a : argStrings) argv.push_back(a.data());
        argv.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            ::setenv("KMX4410RS_ROOT", root.c_str(), 1);
            // The extra variables are set after the root, so an entry named KMX4410RS_ROOT
            // replaces it.
            for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        // The parent has already closed both write ends, so reading these pipes reaches end of
        // file once every holder of the child's output has closed it.
        m_out = out[0];
        m_err = err[0];
    }
    ~Process() {
        // The child is killed only when no status has been collected yet, by either Wait or
        // Running.
        if (m_pid > 0 && m_status < 0) {
            ::kill(m_pid, SIGKILL);
            Wait();
        }
        if (m_out >= 0) ::close(m_out);
        if (m_err >= 0) ::close(m_err);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Running() {
        if (m_status >= 0) return false;
        int status = 0;
        // WNOHANG makes this a poll. Once the child has been reaped, its status is stored so that
        // Wait does not wait on it again.
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return true;
        m_status = status;
        return false;
    }

    void Kill() { ::kill(m_pid, SIGKILL); }

    // The exit code, or 128 + the signal that ended it; reads all output first.
    int Wait() {
        // Both pipes are read to the end before the child is reaped. Calling Wait again returns
        // the same code from the stored status without reading anything.
        Drain(m_out, m_stdout);
        Drain(m_err, m_stderr);
        if (m_status < 0) ::waitpid(m_pid, &m_status, 0);
        // A child ended by SIGKILL (signal 9) gives 128 + 9 = 137.
        return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : 128 + WTERMSIG(m_status);
    }

    const std::string& Stdout() const { return m_stdout; }
    const std::string& Stderr() const { return m_stderr; }

  private:
    static void Drain(int& fd, std::string& into) {
        if (fd < 0) return;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) into.append(buf, static_cast<std::size_t>(n));
        ::close(fd);
        fd = -1;
    }

    pid_t m_pid = -1;
    int m_status = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_stdout;
    std::string m_stderr;
};

// Runs the recorder to its end; the exit code.
inline int RunRecorder(const std::string& root, const std::vector<std::string>& args = {}) {
    // The temporary Process is waited on to the end, so its output is read and the child is reaped
    // before it is destroyed.
    return Process(root, args).Wait();
}

}  // namespace printlogtest
