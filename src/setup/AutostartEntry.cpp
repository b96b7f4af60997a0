/*
 * Builds the desktop autostart entry that starts the status monitor at login: the file it belongs
 * in, and its text. ExecArgument quotes each argument of the Exec line under the desktop entry
 * rules, then applies the escaping of a string value. AutostartEntry uses it for the root setting
 * and the program path.
 */
#include "setup/AutostartEntry.h"

#include <cstdlib>
#include <string_view>

namespace setup {

std::string AutostartFile() {
    std::string config;
    // Only an absolute XDG_CONFIG_HOME counts; a relative one falls back to HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        config = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        config = std::string(home) + "/.config";
    } else {
        return {};
    }
    return config + "/autostart/org.kmx4410rs.Monitor.desktop";
}

std::string ExecArgument(const std::string& argument) {
    // Characters that force the argument into double quotes.
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string quoted;
    // An empty argument is quoted so it stays one argument, "".
    const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string::npos;
    for (const char c : argument) {
        // Inside quotes ", `, $ and \ take a backslash; then the string value's own escape
        // doubles every backslash.
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += "\\\\";
        // Unquoted, a\b becomes a\\b. Quoted, "x y\z" becomes "x y\\\\z": one doubling for the
        // quotes, one for the string value.
        if (c == '\\') {
            quoted += "\\\\";
        } else if (c == '%') {
            // A single % would start a field code.
            quoted += "%%";
        } else if (c == '\n') {
            quoted += "\\n";
        } else {
            quoted += c;
        }
    }
    return quote ? "\"" + quoted + "\"" : quoted;
}

std::string AutostartEntry(transport::Build build, const std::string& monitor,
                           const std::string& root) {
    const bool usb = build == transport::Build::Usb;
    std::string exec;
    // The whole KEY=value pair is one argument to env, quoted when the root needs it.
    if (!root.empty()) exec = "env " + ExecArgument("KMX4410RS_ROOT=" + root) + " ";
    exec += ExecArgument(monitor) + " STM";
    // Only the names and the localized name differ between the USB and network builds.
    return std::string(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=KMX4410RS status monitor (") +
           (usb ? "USB" : "network") +
           ")\n"
           "Name[zh_CN]=" +
           (usb ? "KMX4410RS打印机状态监视" : "KMX4410RS_NET打印机状态监视") +
           "\n"
           "Comment=Shows the printer's state and asks what to do when a print job stops\n"
           "Exec=" +
           exec +
           "\n"
           "Icon=org.kmx4410rs.Monitor\n"
           "Terminal=false\n"
           "StartupNotify=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace setup
