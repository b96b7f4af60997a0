#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

enum RunMode : int {
    kModeStm = 0,
    kModeCmd = 1,
    kModeIni = 2,
    kModeAle = 3,
    kModeJbg = 5,
    kModeDrv = 7
};

// The mode code: at most three characters after the last blank of the upper-cased command
// line (the first three characters when it has no blank).
std::string ModeCode(std::string_view commandLine);
// The mode a code selects; an empty or unknown code selects the status window.
RunMode ModeFromCode(std::string_view code);

// The port number of a port name holding "USB": 100*c3 + 10*c4 + c5 - 5328, from the
// characters at positions 3 to 5 of the whole name; a missing character counts as "0".
std::int16_t UsbPortNumber(std::string_view portName);

}  // namespace app
