/*
 * Holds a non-blocking UDP socket bound to the printer's address and, when asked, a reply socket
 * on a kernel-chosen port. Receive takes one datagram at a time; Send answers a peer from the
 * reply socket if it exists, otherwise from the listening one.
 */
#include "printer-sim/UdpEndpoint.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cerrno>
#include <system_error>

namespace printersim {
namespace {

FileDescriptor BoundSocket(const std::string& address, std::uint16_t port) {
    FileDescriptor fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid()) throw std::system_error(errno, std::generic_category(), "socket");
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    // inet_pton returns 1 only for a valid IPv4 address; anything else becomes EINVAL with the
    // address as message.
    if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
        throw std::system_error(EINVAL, std::generic_category(), address);
    }
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        throw std::system_error(errno, std::generic_category(),
                                "bind " + address + ":" + std::to_string(port));
    }
    return fd;
}

}  // namespace

UdpEndpoint::UdpEndpoint(const std::string& address, std::uint16_t port,
                         const std::optional<std::string>& replyFrom)
    : m_socket(BoundSocket(address, port)) {
    // Port 0 lets the kernel pick a free port, so answers leave from a port other than the one
    // commands arrive on.
    if (replyFrom) m_replySocket = BoundSocket(*replyFrom, 0);
}

std::optional<Datagram> UdpEndpoint::Receive() {
    // Larger than any UDP payload, so no datagram is cut short.
    static constexpr std::size_t kMaxDatagram = 65536;
    Datagram datagram;
    datagram.bytes.resize(kMaxDatagram);
    socklen_t peerSize = sizeof datagram.peer;
    const ssize_t size = ::recvfrom(m_socket.get(), datagram.bytes.data(), datagram.bytes.size(), 0,
                                    reinterpret_cast<sockaddr*>(&datagram.peer), &peerSize);
    // With an empty queue the non-blocking recvfrom fails, which ends the caller's receive loop.
    if (size < 0) return std::nullopt;
    datagram.bytes.resize(static_cast<std::size_t>(size));
    return datagram;
}

void UdpEndpoint::Send(const sockaddr_in& peer, std::string_view bytes) {
    const int fd = m_replySocket.valid() ? m_replySocket.get() : m_socket.get();
    [[maybe_unused]] const ssize_t sent = ::sendto(
        fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
}

}  // namespace printersim
