/*
 * Turns the command line into a run mode and a USB port name into a port number; CStmApp uses all
 * three functions before it connects.
 */
#include "app/RunMode.h"

#include <array>
#include <cstdint>

namespace app {

std::string ModeCode(std::string_view commandLine) {
    std::string upper(commandLine);
    for (char& c : upper) {
        // Only ASCII letters are upper-cased, moved by the 32 between the two cases; every other
        // byte passes unchanged.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    const std::size_t blank = upper.rfind(' ');
    const std::size_t start = blank == std::string::npos ? 0 : blank + 1;
    // "prog stmx" gives "STM", and a trailing blank gives an empty code.
    return upper.substr(start, 3);
}

RunMode ModeFromCode(std::string_view code) {
    struct Entry {
        std::string_view code;
        RunMode mode;
    };
    static constexpr std::array<Entry, 6> kModes = {{{"INI", kModeIni},
                                                     {"CMD", kModeCmd},
                                                     {"ALE", kModeAle},
                                                     {"STM", kModeStm},
                                                     {"JBG", kModeJbg},
                                                     {"DRV", kModeDrv}}};
    for (const Entry& e : kModes) {
        if (e.code == code) return e.mode;
    }
    return kModeStm;
}

std::int16_t UsbPortNumber(std::string_view portName) {
    const auto at = [&](std::size_t i) -> int {
        // Positions past the end count as '0', so "USB" alone gives port 0 and "USB7" gives 700.
        return i < portName.size() ? static_cast<unsigned char>(portName[i]) : '0';
    };
    return static_cast<std::int16_t>(100 * (at(3) - 48) + 10 * (at(4) - 48) + (at(5) - 48));
}

}  // namespace app
