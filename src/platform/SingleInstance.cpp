#include "platform/SingleInstance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

std::uint64_t Fnv1a(const std::string& s) {
    std::uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string CanonicalRoot(const std::string& root) {
    char buf[PATH_MAX];
    return ::realpath(root.c_str(), buf) ? std::string(buf) : root;
}

}  // namespace

// An abstract Unix socket bound to a name made of the root and the mutex name: the kernel
// drops the name when the last descriptor closes, so a killed holder leaves nothing behind.
SingleInstance::SingleInstance(const std::string& root, const std::string& name) {
    m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return;
    char id[80];
    std::snprintf(id, sizeof id, "kmx4410rs-%016llx-",
                  static_cast<unsigned long long>(Fnv1a(CanonicalRoot(root))));
    const std::string abstractName = std::string(id) + name;

    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::size_t len = std::min(abstractName.size(), sizeof(addr.sun_path) - 1);
    std::memcpy(addr.sun_path + 1, abstractName.data(), len);  // sun_path[0] = 0: abstract
    const auto addrLen = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + len);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), addrLen) != 0) {
        m_alreadyExists = errno == EADDRINUSE;
        ::close(m_fd);
        m_fd = -1;
    }
}

SingleInstance::~SingleInstance() {
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace platform
