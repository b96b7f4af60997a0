// The USB build's channel: finds the printer's printer-class interface by its hardware ID,
// authenticates once per find with the isolator, and exchanges over the two pipes, opened
// and closed around every exchange. The device is opened once for both pipes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/UsbDeviceLayer.h"
#include "transport/Channel.h"
#include "transport/TransportKeys.h"

namespace platform {
class ProfileStore;
class Trace;
}  // namespace platform

namespace transport {

struct UsbSettings {
    int readTimeoutMilliseconds = 10000;
};

class UsbChannel : public Channel {
  public:
    static constexpr std::size_t kDevicePathLimit = 260;
    // The fixed request the isolator answers with its identification.
    static constexpr char kAuthenticationRequest[] =
        "\x1B"
        "ISOLATOR-AUTH?\r";
    static constexpr std::size_t kAuthenticationLength = 16;

    UsbChannel(platform::UsbDeviceLayer& devices, const platform::ProfileStore& profile,
               TransportFiles files, const platform::Trace& trace, UsbSettings settings = {});
    ~UsbChannel() override;
    UsbChannel(const UsbChannel&) = delete;
    UsbChannel& operator=(const UsbChannel&) = delete;

    enum Sides : int { kWriteSide = 1, kReadSide = 2 };

    int m_hWrite = -1;
    int m_hRead = -1;
    std::string m_szWritePipe;
    std::string m_szReadPipe;

    int Connect(std::int16_t port) override;
    int FindPrinter(std::size_t pathLimit);
    int ProbePrinter() override;
    int OpenPipes(int sides);
    int ClosePipes();
    int WritePipe(const char* data, std::size_t length, int attempts);
    int ReadPipe(char* buffer, std::size_t size);

    int OpenChannel() override { return OpenPipes(kWriteSide | kReadSide); }
    int WriteChannel(const char* data, std::size_t length, int attempts) override {
        return WritePipe(data, length, attempts);
    }
    int ReadChannel(char* buffer, std::size_t size) override { return ReadPipe(buffer, size); }
    void CloseChannel() override { ClosePipes(); }
    bool DrainRead() override;
    void Shutdown() override { ClosePipes(); }
    std::string Describe() const override;

  private:
    std::optional<std::string> Discover(std::size_t pathLimit);
    // False when the pipes could not be opened.
    bool Authenticate();
    void Mark(std::string_view key, std::string_view value) const;
    // A failed open, read or write, with the system's error.
    void TraceFailure(std::string_view event, int error) const;

    platform::UsbDeviceLayer& m_devices;
    const platform::ProfileStore& m_profile;
    TransportFiles m_files;
    const platform::Trace& m_trace;
    UsbSettings m_settings;
    platform::UsbPipes m_pipes;
};

}  // namespace transport
