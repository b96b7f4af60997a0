// The UDP socket calls the network transport rests on, behind one narrow interface so tests
// can make any of them fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/StopRequest.h"

namespace platform {

class SocketLayer {
  public:
    virtual ~SocketLayer() = default;
    // An IPv4 datagram socket, or -1.
    virtual int Open() = 0;
    // Binds to any address, port 0.
    virtual bool BindAny(int socket) = 0;
    virtual bool SetTimeouts(int socket, int milliseconds) = 0;
    // One datagram to address:port; false on any error, an address that is not dotted IPv4
    // included.
    virtual bool SendTo(int socket, const char* data, std::size_t length,
                        const std::string& address, std::uint16_t port) = 0;
    // One datagram from any sender into buffer: its byte count, 0 or less when nothing came.
    virtual long ReceiveFrom(int socket, char* buffer, std::size_t size) = 0;
    virtual void Close(int socket) = 0;
};

class PosixSocketLayer : public SocketLayer {
  public:
    explicit PosixSocketLayer(const StopRequest& stop = NeverStop()) : m_stop(stop) {}
    int Open() override;
    bool BindAny(int socket) override;
    bool SetTimeouts(int socket, int milliseconds) override;
    bool SendTo(int socket, const char* data, std::size_t length, const std::string& address,
                std::uint16_t port) override;
    long ReceiveFrom(int socket, char* buffer, std::size_t size) override;
    void Close(int socket) override;

  private:
    const StopRequest& m_stop;
};

}  // namespace platform
