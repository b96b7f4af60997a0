#include "UdpClient.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace simtest {

UdpClient::UdpClient() : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    if (m_fd < 0) throw std::runtime_error("socket");
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        throw std::runtime_error("bind");
    }
}

UdpClient::~UdpClient() {
    ::close(m_fd);
}

void UdpClient::Send(const std::string& address, std::string_view bytes, std::uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
             sizeof to);
}

std::optional<Reply> UdpClient::Receive(std::chrono::milliseconds bound) {
    pollfd waiting{m_fd, POLLIN, 0};
    // A timeout (0) or a poll error gives no reply.
    if (::poll(&waiting, 1, static_cast<int>(bound.count())) <= 0) return std::nullopt;
    // 65536 bytes is more than any UDP payload, so no datagram is cut short.
    std::string bytes(65536, '\0');
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    const ssize_t size = ::recvfrom(m_fd, bytes.data(), bytes.size(), 0,
                                    reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (size < 0) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(size));
    char address[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
    return Reply{bytes, address, ntohs(from.sin_port)};
}

std::string UdpClient::Ask(const std::string& address, std::string_view command) {
    Send(address, command);
    const auto reply = Receive();
    // A missing answer and an empty datagram both come back as an empty string.
    return reply ? reply->bytes : std::string();
}

}  // namespace simtest
