/*
 * Parses the simulator's command line into Options. Flags without a value set booleans, and every
 * other argument must name an option with a value, given as --name=value or --name value; each
 * value is checked as it is stored. After the loop, Check applies the rules that span several
 * options, and every error is thrown as std::invalid_argument with a readable reason.
 */
#include "printer-sim/Options.h"

#include <arpa/inet.h>

#include <charconv>
#include <stdexcept>
#include <string_view>

namespace printersim {
namespace {

// Accepts only text that inet_pton reads as a dotted IPv4 address; the original text is returned
// as it was given.
std::string Ipv4(std::string_view option, const std::string& text) {
    in_addr address{};
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1) {
        throw std::invalid_argument(std::string(option) + " needs an IPv4 address, not '" + text +
                                    "'");
    }
    return text;
}

std::uint16_t Port(const std::string& text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars must consume the whole text, so '80x' and ' 80' fail, and 0 or anything above
    // 65535, such as '70000', is refused too.
    if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) {
        throw std::invalid_argument("--port needs a number from 1 to 65535, not '" + text + "'");
    }
    return static_cast<std::uint16_t>(value);
}

// Every name listed here needs a branch in Store; a name listed here but missing there reaches the
// second unknown-option error in ParseOptions.
constexpr std::string_view kValued[] = {"--udp",        "--port",        "--reply-from",
                                        "--usb-device", "--hardware-id", "--scenario",
                                        "--log",        "--ready-file",  "--job-file"};

bool TakesValue(std::string_view name) {
    for (const std::string_view known : kValued) {
        if (name == known) return true;
    }
    return false;
}

// Stores the value of one option; false when the name is not an option with a value.
bool Store(Options& options, std::string_view name, const std::string& value) {
    if (name == "--udp")
        options.udpAddress = Ipv4(name, value);
    else if (name == "--port")
        options.port = Port(value);
    else if (name == "--reply-from")
        options.replyFrom = Ipv4(name, value);
    else if (name == "--usb-device")
        options.usbDevice = value;
    else if (name == "--hardware-id")
        options.hardwareId = value;
    else if (name == "--scenario")
        options.scenarioFile = value;
    else if (name == "--log")
        options.logFile = value;
    else if (name == "--ready-file")
        options.readyFile = value;
    else if (name == "--job-file")
        options.jobFile = value;
    else
        return false;
    return true;
}

void Check(const Options& options) {
    // Help and version skip all checks, so '--help' on its own parses without --udp or
    // --usb-device.
    if (options.help || options.version) return;
    if (!options.udpAddress && !options.usbDevice) {
        throw std::invalid_argument("give --udp ADDR, --usb-device DIR or both");
    }
    if (options.replyFrom && !options.udpAddress) {
        throw std::invalid_argument("--reply-from needs --udp");
    }
    // An empty value can get here through '--usb-device=' with nothing after the equals sign.
    if (options.usbDevice && options.usbDevice->empty()) {
        throw std::invalid_argument("--usb-device needs a folder");
    }
    if (options.jobFile && options.jobFile->empty()) {
        throw std::invalid_argument("--job-file needs a file");
    }
    // hardwareId always holds its default text, so this check also runs when the option was not
    // given.
    if (options.hardwareId.find_first_of("\r\n") != std::string::npos) {
        throw std::invalid_argument("--hardware-id must be one line");
    }
}

}  // namespace

Options ParseOptions(std::span<const char* const> args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        if (arg == "--verbose" || arg == "-v") {
            options.verbose = true;
            continue;
        }
        // Only the first '=' splits the argument, so '--hardware-id=A=B' gives the value 'A=B';
        // without any '=', the name is the whole argument.
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        if (!TakesValue(name))
            throw std::invalid_argument("unknown option '" + std::string(arg) + "'");
        std::string value;
        if (equals != std::string_view::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken as the value whatever it looks like, so '--log --verbose'
            // logs to a file named --verbose.
            value = args[++i];
        } else {
            throw std::invalid_argument(std::string(arg) + " needs a value");
        }
        // Store simply assigns, so when an option is given twice the later value wins.
        if (!Store(options, name, value)) {
            throw std::invalid_argument("unknown option '" + std::string(arg) + "'");
        }
    }
    Check(options);
    return options;
}

std::string UsageText() {
    return "usage: kmx4410rs-printer-sim [--udp ADDR] [--port N] [--reply-from ADDR]\n"
           "           [--usb-device DIR] [--hardware-id TEXT] [--scenario FILE]\n"
           "           [--log FILE] [--ready-file FILE] [--job-file FILE] [--verbose]\n"
           "       kmx4410rs-printer-sim --help | --version\n"
           "Simulates a KMX4410RS printer over UDP (ADDR, port N, default 9101) and/or as a\n"
           "USB device folder DIR. At least one of --udp and --usb-device is needed.\n"
           "--job-file FILE: the driver's exchange file the scenario's [*job] writes to.\n"
           "--verbose writes each command and each answer to standard error as it serves.\n"
           "See docs/printer-sim.md.\n";
}

}  // namespace printersim
