// Appends one line per received command: "<ms since start> <udp|usb> <escaped command>".
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "printer-sim/FileDescriptor.h"

namespace printersim {

class CommandLog {
  public:
    // Opens (or creates) the file for appending; throws std::system_error when it cannot.
    explicit CommandLog(const std::string& path);

    void Write(std::chrono::milliseconds elapsed, std::string_view transport,
               std::string_view command);

    static std::string FormatLine(std::chrono::milliseconds elapsed, std::string_view transport,
                                  std::string_view command);

  private:
    FileDescriptor m_fd;
};

}  // namespace printersim
