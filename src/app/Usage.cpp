/*
 * Builds the program name and the --help text for each build. The texts differ in the name, the
 * transport line, the "_NET" suffix of the data files and the address note on win.ini. Only the
 * USB build lists the printer list file and the simulated-device variable.
 */
#include "app/Usage.h"

namespace app {

const char* ProgramName(transport::Build build) {
    // The same name prefixes the diagnostics and is the name the help prints.
    return build == transport::Build::Usb ? "KMX4410RS_PSM" : "KMX4410RS_PSM_NET";
}

std::string Usage(transport::Build build) {
    const bool usb = build == transport::Build::Usb;
    const std::string name = ProgramName(build);
    // With the suffix, the network build's files become KMX4410RS_SMD_NET.DAT and
    // KMX4410RS_RES_NET.DAT; the USB build's names have none.
    const std::string suffix = usb ? "" : "_NET";
    std::string text = "Usage: " + name + " [MODE]\n\n";
    text += usb ? "The status monitor of a KMX4410RS laser printer on USB (usblp).\n"
                : "The status monitor of a KMX4410RS laser printer on the network (UDP port "
                  "9101).\n";
    // For the network build only, the win.ini line also mentions the printer address.
    text +=
        "The printer driver starts it with a run-mode code as the last word of the command line\n"
        "(only its first three letters count, in any case):\n"
        "  STM  the status window and its tray icon (also for an empty or unknown code)\n"
        "  ALE  the status window as an alert: it ends once the printer is ready again\n"
        "  INI  ask the printer for its versions, settings and counters; write them for the "
        "driver\n"
        "  DRV  the same, without the final status check\n"
        "  CMD  send the driver's settings commands (section DRVCMD) and write back the result\n"
        "  JBG  connect, set the run-state flags, and end\n"
        "Without a reachable printer every mode but INI opens the status window.\n\n"
        "Files, under the root folder that plays drive C:\n"
        "  windows/win.ini                                        run-state flags" +
        std::string(usb ? "" : ", printer address") +
        "\n"
        "  Program Files/VELM/KMX4410RS/KMX4410RS_SMD" +
        suffix +
        ".DAT       the exchange file\n"
        "  windows/system32/spool/drivers/x64/3/KMX4410RS_RES" +
        suffix + ".DAT  message texts\n";
    // Only the USB build has a printer list file.
    if (usb)
        text += "  Program Files/VELM/VELMPRINTER.DAT                     the printer list file\n";
    text +=
        "\nEnvironment:\n"
        "  KMX4410RS_ROOT        the root folder (default $XDG_DATA_HOME/kmx4410rs, or\n"
        "                        ~/.local/share/kmx4410rs)\n"
        "  KMX4410RS_TRACE       a file to append a JSON line per event to (off when unset)\n";
    // The simulated-device folder applies only to the USB device layer.
    if (usb) {
        text +=
            "  KMX4410RS_USB_DEVICES a folder of simulated USB devices instead of sysfs and "
            "/dev/usb\n";
    }
    // When no display is reachable, RunStatusWindow switches the window to offscreen.
    text +=
        "  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM  where the window goes (offscreen "
        "without a display)\n\n"
        "Exit status: 0; results reach the driver through the exchange files, reasons for a\n"
        "failure go to standard error.\n"
        "Documentation: docs/configuration.md and docs/platform.md of the suite\n"
        "(installed under /usr/share/doc/kmx4410rs/docs).\n";
    return text;
}

}  // namespace app
