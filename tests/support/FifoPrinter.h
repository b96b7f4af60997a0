// A simulated USB device for channel tests: a folder with hardware_id and the FIFOs PIPE00
// and PIPE01, held open by a thread that answers each command with the next scripted answer.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A test scripts the answers, lets the code under test talk to the two FIFOs, then reads what
// arrived with Received.
class FifoPrinter {
  public:
    // The folder, hardware_id and both FIFOs exist and are open before the serving thread starts,
    // so the thread never sees an unopened descriptor.
    FifoPrinter(const std::string& folder, const std::string& hardwareId) : m_folder(folder) {
        std::filesystem::create_directories(folder);
        WriteFile(folder + "/hardware_id", hardwareId + "\n");
        ::mkfifo((folder + "/PIPE00").c_str(), 0600);
        ::mkfifo((folder + "/PIPE01").c_str(), 0600);
        // On Linux, opening a FIFO read-write returns at once without a peer. Holding both ends
        // keeps the FIFO from reporting end of file each time the code under test closes it.
        m_commands = ::open((folder + "/PIPE00").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        m_answers = ::open((folder + "/PIPE01").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        m_thread = std::thread([this] { Serve(); });
    }
    // Files left by a stopped device are removed here; errors while removing are ignored.
    ~FifoPrinter() {
        Stop();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    FifoPrinter(const FifoPrinter&) = delete;
    FifoPrinter& operator=(const FifoPrinter&) = delete;

    // Replaces any earlier script. Each answer is used once, in order, and a nullopt entry means
    // that command gets no reply; after the last one, every command gets the fallback, or nothing
    // when there is none.
    void Script(std::deque<std::optional<std::string>> answers,
                std::optional<std::string> fallback = {}) {
        std::lock_guard lock(m_mutex);
        m_script = std::move(answers);
        m_fallback = std::move(fallback);
    }
    // Returns a copy, so the serving thread can keep adding while the test looks at it.
    std::vector<std::string> Received() {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    // The device goes away: its descriptors close (files stay, as when a simulator dies).
    void Stop() {
        // exchange makes a second Stop, such as the destructor's after an explicit Stop, return at
        // once instead of joining again.
        if (m_stop.exchange(true)) return;
        // The thread is joined before the descriptors close, so Serve never polls or reads a
        // closed descriptor.
        m_thread.join();
        ::close(m_commands);
        ::close(m_answers);
    }

  private:
    static void WriteFile(const std::string& path, const std::string& text) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        (void)!::write(fd, text.data(), text.size());
        ::close(fd);
    }

    void Serve() {
        while (!m_stop) {
            pollfd p{m_commands, POLLIN, 0};
            // A poll time-out of 10 ms means the stop flag is checked at least that often.
            if (::poll(&p, 1, 10) <= 0) continue;
            char buf[1024];
            // Each read counts as one command: a command split over two reads becomes two entries,
            // and two commands in one read become one.
            const ssize_t n = ::read(m_commands, buf, sizeof buf);
            if (n <= 0) continue;
            std::optional<std::string> answer;
            {
                std::lock_guard lock(m_mutex);
                // Recording the command and taking its answer under one lock keeps both in step
                // with Script and Received.
                m_received.emplace_back(buf, static_cast<std::size_t>(n));
                if (!m_script.empty()) {
                    answer = m_script.front();
                    m_script.pop_front();
                } else {
                    answer = m_fallback;
                }
            }
            // The answer is written outside the lock, so Script and Received never wait on a
            // write.
            if (answer) (void)!::write(m_answers, answer->data(), answer->size());
        }
    }

    std::string m_folder;
    int m_commands = -1;
    int m_answers = -1;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::deque<std::optional<std::string>> m_script;
    std::optional<std::string> m_fallback;
    std::vector<std::string> m_received;
    std::thread m_thread;
};

}  // namespace testsupport
