// The monitor's side of the simulated USB device, for tests.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace simtest {

class UsbClient {
  public:
    // Opens DIR/PIPE00 for writing and DIR/PIPE01 for reading, both non-blocking.
    explicit UsbClient(const std::string& folder);
    ~UsbClient();
    UsbClient(const UsbClient&) = delete;
    UsbClient& operator=(const UsbClient&) = delete;

    bool open() const { return m_commands >= 0 && m_answers >= 0; }
    void Send(std::string_view bytes);

    // One read of at most 512 bytes, as the monitor does, or nothing within the bound.
    std::optional<std::string> Read(std::chrono::milliseconds bound = std::chrono::seconds(10));

  private:
    int m_commands = -1;
    int m_answers = -1;
};

}  // namespace simtest
