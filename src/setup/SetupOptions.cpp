/*
 * Parses the setup command line. ParseSetupOptions walks the arguments once, in any order, letting
 * --network and --force consume the words after them, and then rejects combinations that exclude
 * each other. IsIpv4Address is the address test used both here and by the check, and ForceableKeys
 * is the fixed set that --force may name.
 */
#include "setup/SetupOptions.h"

#include <cctype>

namespace setup {

const std::set<std::string>& ForceableKeys() {
    static const std::set<std::string> keys{"zPort",    "PrintPortInUse", "Printing", "msgSending",
                                            "StmInUse", "PgmCode",        "Connect"};
    return keys;
}

bool IsIpv4Address(const std::string& text) {
    // Fifteen characters is the longest valid form, as in 255.255.255.255.
    if (text.size() > 15) return false;
    int parts = 0;
    std::size_t i = 0;
    while (true) {
        const std::size_t start = i;
        int value = 0;
        // Each part takes at most three digits: in '1234.0.0.1' the part ends after 123, and the
        // '4' that follows is not a dot.
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) &&
               i - start < 3) {
            value = value * 10 + (text[i] - '0');
            ++i;
        }
        const std::size_t digits = i - start;
        // Rejects an empty part ('1..2'), a value over 255 and a leading zero ('01'), while '0'
        // alone passes.
        if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0')) return false;
        ++parts;
        if (i == text.size()) break;
        // A dot after the fourth part, as in '1.2.3.4.', fails; '1.2.3' ends with three parts and
        // fails below.
        if (text[i] != '.' || parts == 4) return false;
        ++i;
    }
    return parts == 4;
}

bool ParseSetupOptions(const std::vector<std::string>& args, SetupOptions& options,
                       std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--check") {
            options.check = true;
        } else if (arg == "--usb") {
            options.usb = true;
        } else if (arg == "--no-autostart") {
            options.autostart = false;
        } else if (arg == "--network") {
            // A following word that begins with -- is taken as an option, not as an address; when
            // --network is repeated, the last address wins.
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
                error = "--network needs the printer's IPv4 address";
                return false;
            }
            options.network = args[++i];
            if (!IsIpv4Address(*options.network)) {
                error = "'" + *options.network + "' is not an IPv4 address such as 192.168.1.20";
                return false;
            }
        } else if (arg == "--force") {
            const std::size_t first = i + 1;
            while (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
                const std::string& key = args[++i];
                if (!ForceableKeys().contains(key)) {
                    error = "--force: '" + key + "' is not a key this tool writes";
                    return false;
                }
                options.force.insert(key);
            }
            // If i has not moved since first was set, no key followed.
            if (i + 1 == first) {
                error = "--force needs the keys to replace";
                return false;
            }
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    if (options.network && options.usb) {
        error = "--network and --usb exclude each other: one printer per run";
        return false;
    }
    // --no-autostart is not refused here, because the check never reads it.
    if (options.check && (options.network || options.usb || !options.force.empty())) {
        error = "--check changes nothing: it takes no other option";
        return false;
    }
    return true;
}

}  // namespace setup
