// The monitor's side of the network printer, for process tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace simtest {

struct Reply {
    std::string bytes;
    std::string senderAddress;
    std::uint16_t senderPort = 0;
};

class UdpClient {
  public:
    UdpClient();
    ~UdpClient();
    UdpClient(const UdpClient&) = delete;
    UdpClient& operator=(const UdpClient&) = delete;

    void Send(const std::string& address, std::string_view bytes, std::uint16_t port = 9101);

    // The next datagram, or nothing within the (generous) bound.
    std::optional<Reply> Receive(std::chrono::milliseconds bound = std::chrono::seconds(10));

    // Sends and returns the first datagram of the answer, or "" on no answer.
    std::string Ask(const std::string& address, std::string_view command);

  private:
    int m_fd = -1;
};

}  // namespace simtest
