/*
 * Implements the socket interface with plain POSIX calls on one IPv4 UDP socket. Open, BindAny and
 * SetTimeouts prepare the socket, SendTo and ReceiveFrom move single datagrams, and Close releases
 * it; only ReceiveFrom consults the stop request.
 */
#include "platform/SocketLayer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int PosixSocketLayer::Open() {
    return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

bool PosixSocketLayer::BindAny(int socket) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(0);
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

bool PosixSocketLayer::SetTimeouts(int socket, int milliseconds) {
    timeval tv{};
    tv.tv_sec = milliseconds / 1000;
    // Splits milliseconds into seconds and microseconds: 1500 gives 1 s and 500000 µs. The same
    // limit holds for sends and receives, and 0 leaves both without one.
    tv.tv_usec = (milliseconds % 1000) * 1000;
    return ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) == 0 &&
           ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

bool PosixSocketLayer::SendTo(int socket, const char* data, std::size_t length,
                              const std::string& address, std::uint16_t port) {
    sockaddr_in dest{};
    dest.sin_family = AF_INET;
    dest.sin_port = htons(port);
    // inet_pton, not inet_addr: a bad address must fail, not become the broadcast address.
    if (::inet_pton(AF_INET, address.c_str(), &dest.sin_addr) != 1) {
        errno = EINVAL;  // inet_pton says nothing of its own
        return false;
    }
    // MSG_NOSIGNAL keeps a send error from raising SIGPIPE.
    return ::sendto(socket, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&dest),
                    sizeof dest) >= 0;
}

long PosixSocketLayer::ReceiveFrom(int socket, char* buffer, std::size_t size) {
    // Once the program is asked to stop, nothing more is waited for.
    if (m_stop.Requested()) return -1;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    // The sender's address is filled in and then dropped. A timeout yields -1 with errno set,
    // which callers read as nothing came.
    return ::recvfrom(socket, buffer, size, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
}

void PosixSocketLayer::Close(int socket) {
    ::close(socket);
}

}  // namespace platform
