// The command line of kmx4410rs-setup.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace setup {

struct SetupOptions {
    bool check = false;
    std::optional<std::string> network;  // the printer's IPv4 address
    bool usb = false;
    std::set<std::string> force;  // keys replaced even when they exist
    bool autostart = true;
};

// The keys --force may name: those the tool writes.
const std::set<std::string>& ForceableKeys();

// A dotted IPv4 address of four decimal parts 0 to 255, as the monitor's 15-character buffer
// holds it; no leading zeros, which other tools read as octal.
bool IsIpv4Address(const std::string& text);

// Parses args (without the program name); false with the reason on a bad command line.
bool ParseSetupOptions(const std::vector<std::string>& args, SetupOptions& options,
                       std::string& error);

}  // namespace setup
