// A one-thread UDP printer on a loopback address, port 9101, for channel tests: answers each
// datagram with the next scripted answer, optionally from another local address.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// Answers come from a worker thread that the constructor starts and the destructor stops. The
// script and the log of received datagrams are shared with that thread under m_mutex, while the
// two sockets and m_stop are used without it.
class LoopbackPrinter {
  public:
    // When replyFrom is given, it is bound to port 0 so the kernel picks a free port, and answers
    // then leave from that address instead of from address:9101. The worker starts only after both
    // sockets are bound, so a failed bind throws before any thread exists.
    explicit LoopbackPrinter(const std::string& address, const std::string& replyFrom = "")
        : m_socket(Bound(address, 9101)), m_reply(replyFrom.empty() ? -1 : Bound(replyFrom, 0)) {
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackPrinter() {
        // Serve polls in 20 ms steps and checks m_stop between them, so the join returns within
        // about one step. The sockets are closed only after the join, so the worker never uses a
        // closed descriptor.
        m_stop = true;
        m_thread.join();
        ::close(m_socket);
        if (m_reply >= 0) ::close(m_reply);
    }
    LoopbackPrinter(const LoopbackPrinter&) = delete;
    LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

    // Answers in turn; an empty optional stays silent. Afterwards every datagram gets "fallback".
    void Script(std::deque<std::optional<std::string>> answers,
                std::optional<std::string> fallback = {}) {
        // The whole queue is replaced. Serve takes from it under the same lock, so a new script
        // applies from the next datagram on.
        std::lock_guard lock(m_mutex);
        m_answers = std::move(answers);
        m_fallback = std::move(fallback);
    }
    std::vector<std::string> Received() {
        std::lock_guard lock(m_mutex);
        // Returns a copy, so the caller can read it while the worker keeps appending.
        return m_received;
    }

  private:
    // No SO_REUSEADDR: two printers on one address would share its datagrams at random.
    // A bind that fails ends the test with the reason instead.
    static int Bound(const std::string& address, std::uint16_t port) {
        const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
        if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            // errno is read before close, because close could overwrite it.
            const std::string reason = std::strerror(errno);
            ::close(s);
            throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port) +
                                     ": " + reason);
        }
        return s;
    }

    void Serve() {
        while (!m_stop) {
            pollfd p{m_socket, POLLIN, 0};
            // Timeouts and poll errors just loop round to check m_stop again.
            if (::poll(&p, 1, 20) <= 0) continue;
            char buf[2048];
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = ::recvfrom(m_socket, buf, sizeof buf, 0,
                                         reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n < 0) continue;
            std::optional<std::string> answer;
            {
                std::lock_guard lock(m_mutex);
                m_received.emplace_back(buf, static_cast<std::size_t>(n));
                if (!m_answers.empty()) {
                    // An empty optional is popped like any other answer, so a silent turn still
                    // uses up one entry.
                    answer = m_answers.front();
                    m_answers.pop_front();
                } else {
                    answer = m_fallback;
                }
            }
            // Sent outside the lock, back to the sender's own address and port.
            if (answer) {
                ::sendto(m_reply >= 0 ? m_reply : m_socket, answer->data(), answer->size(), 0,
                         reinterpret_cast<sockaddr*>(&from), fromLength);
            }
        }
    }

    int m_socket;
    int m_reply;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::deque<std::optional<std::string>> m_answers;
    std::optional<std::string> m_fallback;
    std::vector<std::string> m_received;
    std::thread m_thread;
};

}  // namespace testsupport
