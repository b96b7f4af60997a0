// The command line of kmx4410rs-printer-sim.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace printersim {

struct Options {
    std::optional<std::string> udpAddress;
    std::uint16_t port = 9101;
    std::optional<std::string> replyFrom;
    std::optional<std::string> usbDevice;
    std::string hardwareId = "USB\\VID_0EFD&PID_0097&REV_0100";
    std::optional<std::string> scenarioFile;
    std::optional<std::string> logFile;
    std::optional<std::string> readyFile;
    std::optional<std::string> jobFile;  // where the [*job] timeline writes, as the driver
    bool help = false;
    bool version = false;
    bool verbose = false;  // each command and answer on standard error as it is served
};

// The options of argv without the program name. Throws std::invalid_argument saying what
// is wrong.
Options ParseOptions(std::span<const char* const> args);

std::string UsageText();

}  // namespace printersim
