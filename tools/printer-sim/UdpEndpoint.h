// The network printer's UDP socket, and optionally a second one answers are sent from.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "printer-sim/FileDescriptor.h"

namespace printersim {

struct Datagram {
    std::string bytes;
    sockaddr_in peer{};
};

class UdpEndpoint {
  public:
    // Binds address:port (and replyFrom:0 when given); throws std::system_error.
    UdpEndpoint(const std::string& address, std::uint16_t port,
                const std::optional<std::string>& replyFrom);

    int fd() const { return m_socket.get(); }

    // The next waiting datagram, or nothing when none waits.
    std::optional<Datagram> Receive();

    // Send errors are ignored: a vanished monitor is no reason to stop.
    void Send(const sockaddr_in& peer, std::string_view bytes);

  private:
    FileDescriptor m_socket;
    FileDescriptor m_replySocket;
};

}  // namespace printersim
