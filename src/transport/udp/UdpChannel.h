// The network build's channel: one datagram per command to port 9101 of the address the
// driver names in win.ini, read before every send; one datagram per answer.
#pragma once

#include <cstdint>
#include <string>

#include "transport/Channel.h"
#include "transport/TransportKeys.h"

namespace platform {
class ProfileStore;
class SocketLayer;
class Trace;
}  // namespace platform

namespace transport {

struct UdpSettings {
    std::uint16_t printerPort = 9101;
    int timeoutMilliseconds = 500;
};

class UdpChannel : public Channel {
  public:
    UdpChannel(platform::SocketLayer& sockets, const platform::ProfileStore& profile,
               TransportFiles files, const platform::Trace& trace, UdpSettings settings = {});
    ~UdpChannel() override;
    UdpChannel(const UdpChannel&) = delete;
    UdpChannel& operator=(const UdpChannel&) = delete;

    int m_bSocketReady = 0;
    int m_hSocket = -1;

    int Connect(std::int16_t port) override;
    int ProbePrinter() override { return Present(); }
    int OpenSocket();
    void CloseSocket();
    int SendDatagram(const char* data, std::size_t length, int attempts);
    int SendText(const char* text, int attempts);
    int ReceiveDatagram(char* buffer, std::size_t size);

    int OpenChannel() override { return 1; }
    int WriteChannel(const char* data, std::size_t length, int attempts) override {
        return SendDatagram(data, length, attempts);
    }
    int ReadChannel(char* buffer, std::size_t size) override {
        return ReceiveDatagram(buffer, size);
    }
    void CloseChannel() override {}
    bool DrainRead() override;
    void Shutdown() override { CloseSocket(); }
    std::string Describe() const override;

  private:
    // A failed socket call, send or receive, with the system's error.
    void TraceFailure(std::string_view event, int error, std::string_view address = {}) const;

    platform::SocketLayer& m_sockets;
    const platform::ProfileStore& m_profile;
    TransportFiles m_files;
    const platform::Trace& m_trace;
    UdpSettings m_settings;
};

}  // namespace transport
