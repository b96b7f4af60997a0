// kmx4410rs-setup: the first run. Makes a root ready for the monitors and the recorder when no
// printer driver has made it, points the monitors at a printer, and checks a root.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/Folders.h"
#include "platform/ProgramInfo.h"
#include "platform/StopRequest.h"
#include "platform/UsbDeviceLayer.h"
#include "setup/RootCheck.h"
#include "setup/RootLayout.h"
#include "setup/RootSetup.h"
#include "setup/SetupOptions.h"

namespace {

// Every error line starts with this name, and it is passed to AnswerInfoOptions together with
// kUsage.
constexpr const char* kName = "kmx4410rs-setup";

constexpr std::string_view kUsage =
    "Usage: kmx4410rs-setup [--network ADDRESS | --usb] [--force KEY...] [--no-autostart]\n"
    "       kmx4410rs-setup --check\n\n"
    "Makes what the root lacks for the status monitors and the print-log recorder: the\n"
    "folders, the exchange files of both monitors, the window's texts, the run-state flags in\n"
    "windows/win.ini and the print-log database with its table. What exists is kept byte for\n"
    "byte: files a printer driver wrote are never changed.\n\n"
    "  --network ADDRESS  the printer is on the network at this IPv4 address: writes zPort and\n"
    "                     PrintPortInUse, and an autostart entry for KMX4410RS_PSM_NET STM\n"
    "  --usb              the printer is on USB: writes zPort=USB001, and an autostart entry\n"
    "                     for KMX4410RS_PSM STM\n"
    "  --force KEY...     replace these keys even when they exist (zPort, PrintPortInUse,\n"
    "                     Printing, msgSending, StmInUse, PgmCode, Connect)\n"
    "  --no-autostart     no autostart entry\n"
    "  --check            change nothing; report what is missing or wrong, USB printers you\n"
    "                     may not open included\n\n"
    "Environment:\n"
    "  KMX4410RS_ROOT         the root folder (default $XDG_DATA_HOME/kmx4410rs, or\n"
    "                         ~/.local/share/kmx4410rs)\n"
    "  XDG_CONFIG_HOME        where the autostart entry goes (default ~/.config/autostart)\n"
    "  KMX4410RS_USB_DEVICES  simulated USB devices instead of the system's, for --check\n\n"
    "Exit status: 0 done, or nothing wrong; 1 something could not be made, or --check found\n"
    "something missing or wrong; 2 a bad command line.\n";

// The folder of this program: the monitors lie beside it, installed or in the build tree.
std::string ProgramFolder() {
    std::error_code error;
    // The link /proc/self/exe names the running program's file; if reading it fails, the folder
    // comes back empty.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
    // Info options are answered before any parsing, with exit status 0.
    if (platform::AnswerInfoOptions(argc, argv, kName, kUsage)) return 0;
    setup::SetupOptions options;
    std::string error;
    // argv[0] is left out, as ParseSetupOptions expects; a bad command line exits with 2, kept
    // apart from the 1 used for failures.
    if (!setup::ParseSetupOptions(std::vector<std::string>(argv + 1, argv + argc), options,
                                  error)) {
        std::cerr << kName << ": " << error << " (see --help)\n";
        return 2;
    }
    std::string root = platform::Folders::RootFromEnvironment();
    if (root.empty()) {
        std::cerr << kName << ": no root folder: set KMX4410RS_ROOT, XDG_DATA_HOME or HOME\n";
        return 1;
    }
    std::error_code ignored;
    // Made absolute and normalized so that the root that is printed and written into the autostart
    // entry does not depend on the current folder: 'r/../x' run in /home/u becomes '/home/u/x'. A
    // failure of absolute is ignored.
    root = std::filesystem::absolute(root, ignored).lexically_normal().string();
    const setup::RootLayout layout(root);
    // An empty exchange-file name is taken to mean a root path that is too long, and this is
    // tested once, before either the check or the setup.
    if (layout.SmdFile(transport::Build::Usb).empty()) {
        std::cerr << kName
                  << ": the root's path is too long: the exchange files' paths must "
                     "stay under 260 characters\n";
        return 1;
    }
    if (options.check) {
        // Only the check looks at USB devices, so the device layer is made here, with
        // KMX4410RS_USB_DEVICES passed on when it is set.
        const char* simulated = std::getenv("KMX4410RS_USB_DEVICES");
        platform::LinuxUsbDeviceLayer usb(simulated ? simulated : "");
        return setup::RootCheck(layout, usb, std::cout).Run();
    }
    // Setup gets this program's folder so the autostart entry can name the monitors that lie
    // beside it.
    return setup::RootSetup(layout, options, ProgramFolder(), std::cout, std::cerr).Run();
}
