// Loopback addresses for test printers (port 9101), handed out across every test process at
// once: each address is reserved by an exclusive lock on a file of its own, held for the life
// of the object, so tests that ctest runs side by side never meet on one. An address some
// stray process still listens on is passed over. Nothing here leaves 127.0.0.0/8.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace testsupport {

class LoopbackAddress {
  public:
    LoopbackAddress() {
        const std::string folder = Folder();
        // Start where this process's id points, so that processes rarely try the same ones.
        const unsigned start = static_cast<unsigned>(::getpid()) % kCount;
        for (unsigned n = 0; n < kCount; ++n) {
            const unsigned index = (start + n) % kCount;
            const std::string address = "127.0." + std::to_string(kFirstNet + index / 250) + "." +
                                        std::to_string(1 + index % 250);
            const int lock =
                ::open((folder + "/" + address).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (lock < 0) continue;
            if (::flock(lock, LOCK_EX | LOCK_NB) == 0 && Free(address)) {
                m_lock = lock;
                m_address = address;
                return;
            }
            ::close(lock);
        }
        throw std::runtime_error("no free loopback address left in " + folder);
    }
    ~LoopbackAddress() {
        if (m_lock >= 0) ::close(m_lock);
    }
    LoopbackAddress(const LoopbackAddress&) = delete;
    LoopbackAddress& operator=(const LoopbackAddress&) = delete;

    const std::string& str() const { return m_address; }
    operator const std::string&() const { return m_address; }

  private:
    static constexpr unsigned kFirstNet = 64;  // 127.0.64.1 to 127.0.127.250
    static constexpr unsigned kCount = 64 * 250;

    static std::string Folder() {
        const char* tmp = std::getenv("TMPDIR");
        const std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/kmx4410rs-loopback";
        if (::mkdir(folder.c_str(), 01777) == 0) ::chmod(folder.c_str(), 01777);
        return folder;
    }

    // Nothing listens on port 9101 there now.
    static bool Free(const std::string& address) {
        const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (s < 0) return false;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(9101);
        ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
        const bool free = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        return free;
    }

    int m_lock = -1;
    std::string m_address;
};

}  // namespace testsupport
