/*
 * Reports what a root lacks or has wrong, one line per item, without writing anything. Run checks
 * the layout's folders and files, the printer settings, the print-log database, the USB printer
 * devices and the autostart entry, in that order. Every check prints through Ok, Note, Missing or
 * Problem. Missing and Problem set m_wrong, which makes Run end with the failure line and 1, while
 * Note only informs. Folders and files are tested with stat and access for the running user, and
 * the database is opened read-only.
 */
#include "setup/RootCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Diagnostics.h"
#include "printlog/Database.h"
#include "printlog/DatabaseError.h"
#include "printlog/Schema.h"
#include "setup/AutostartEntry.h"
#include "setup/PrintLogTable.h"
#include "setup/SetupOptions.h"

namespace setup {
namespace {

using transport::Build;

// Passed as the default when reading a key, so a result equal to it means the key is absent.
constexpr const char* kMissing = "\x01missing";
constexpr const char* kUsbHint =
    "join the group lp (sudo adduser $USER lp, then log in again) or install the udev rule "
    "60-kmx4410rs-usblp.rules (docs/install.md)";

}  // namespace

RootCheck::RootCheck(const RootLayout& layout, platform::UsbDeviceLayer& usb, std::ostream& out)
    : m_layout(layout), m_usb(usb), m_out(out) {}

int RootCheck::Run() {
    m_out << "root " << m_layout.Root() << "\n";
    for (const std::string& folder : m_layout.Folders()) CheckFolder(folder);
    // The true flag marks the files the monitors write; the message files only need to be
    // readable.
    CheckFile(m_layout.SmdFile(Build::Usb), true);
    CheckFile(m_layout.SmdFile(Build::Network), true);
    CheckFile(m_layout.PrinterListFile(), true);
    CheckFile(m_layout.MessageFile(Build::Usb), false);
    CheckFile(m_layout.MessageFile(Build::Network), false);
    CheckFile(m_layout.WinIni(), true);
    CheckPrinter();
    CheckDatabase();
    CheckUsbDevices();
    CheckAutostart();
    m_out << (m_wrong ? "something is missing or wrong: kmx4410rs-setup makes what is missing\n"
                      : "all is well\n");
    return m_wrong ? 1 : 0;
}

void RootCheck::CheckFolder(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        Missing("folder " + m_layout.Show(path));
    } else if (!S_ISDIR(st.st_mode)) {
        Problem(m_layout.Show(path) + " is not a folder");
    } else if (::access(path.c_str(), W_OK | X_OK) != 0) {
        Problem("folder " + m_layout.Show(path) + " is not writable for you");
    } else {
        Ok("folder " + m_layout.Show(path));
    }
}

// written: the monitors write into it, so it must be writable as well as readable.
void RootCheck::CheckFile(const std::string& path, bool written) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        Missing(m_layout.Show(path));
    } else if (!S_ISREG(st.st_mode)) {
        Problem(m_layout.Show(path) + " is not a regular file");
    } else if (::access(path.c_str(), written ? R_OK | W_OK : R_OK) != 0) {
        Problem(m_layout.Show(path) +
                (written ? " is not readable and writable for you" : " is not readable for you"));
    } else {
        Ok(m_layout.Show(path));
    }
}

void RootCheck::CheckPrinter() {
    const std::string address = m_profiles.ReadString(m_layout.WinIni(), "DRVSTM_KMX4410RS",
                                                      "PrintPortInUse", kMissing, 16);
    const std::string usbPort =
        m_profiles.ReadString(m_layout.SmdFile(Build::Usb), "DRVSPA", "zPort", "", 32);
    // The network case rests on the address key being present at all; an invalid address still
    // counts as set, so it gets its own problem line rather than 'no printer set up'.
    const bool network = address != kMissing;
    if (network && !IsIpv4Address(address)) {
        Problem("the network printer's address '" + address +
                "' is not an IPv4 address (kmx4410rs-setup --network ADDRESS --force "
                "PrintPortInUse zPort)");
    } else if (network) {
        Ok("network printer at " + address);
    }
    // A zPort that contains USB anywhere, such as the USB001 that setup writes, counts as a USB
    // printer; a network and a USB printer may both be reported ok.
    const bool usb = usbPort.find("USB") != std::string::npos;
    if (usb) Ok("USB printer on port " + usbPort);
    if (!network && !usb) {
        Problem(
            "no printer set up: kmx4410rs-setup --network ADDRESS, or --usb (without an "
            "address the network monitor asks a built-in one)");
    }
}

void RootCheck::CheckDatabase() {
    const std::string path = m_layout.Database();
    // Tested first, so a missing file is reported as missing rather than as an open error.
    if (::access(path.c_str(), F_OK) != 0) {
        Missing(m_layout.Show(path) + " (the print log)");
        return;
    }
    try {
        printlog::Database db(std::chrono::seconds(5));
        // Read-only, so checking never creates the file or its table.
        db.Open(path, printlog::Database::Access::ReadOnly);
        const int columns = PrintLogColumns(db);
        // 0 columns means the table does not exist; any count other than printlog::kColumns is a
        // wrong shape.
        if (columns == 0) {
            Missing(std::string("table ") + printlog::kTable + " in " + m_layout.Show(path));
        } else if (columns != printlog::kColumns) {
            Problem(std::string("table ") + printlog::kTable + " in " + m_layout.Show(path) +
                    " has " + std::to_string(columns) + " columns, not " +
                    std::to_string(printlog::kColumns));
        } else if (::access(path.c_str(), R_OK | W_OK) != 0) {
            // Write access is looked at only once the table is right, so a single line reports the
            // first fault found.
            Problem(m_layout.Show(path) + " is not writable for you: jobs are not recorded");
        } else {
            Ok(m_layout.Show(path) + ", table " + printlog::kTable);
        }
    } catch (const printlog::DatabaseError& error) {
        Problem("the print log " + m_layout.Show(path) + ": " + error.what());
    }
}

void RootCheck::CheckUsbDevices() {
    const auto printers = m_usb.ListPrinters();
    // No list at all and an empty list both give only a note: a root without USB printers is not
    // counted as wrong.
    if (!printers || printers->empty()) {
        Note("no USB printer found");
        return;
    }
    for (const platform::UsbPrinterInterface& printer : *printers) {
        const std::string what =
            "USB printer " + printer.devicePath + " (" + printer.hardwareId + ")";
        if (::access(printer.devicePath.c_str(), R_OK | W_OK) == 0) {
            Ok(what);
        } else if (errno == EACCES || errno == EPERM) {
            Problem(what + ": you may not open it: " + kUsbHint);
        } else {
            Problem(what + ": " + platform::ErrorText(errno));
        }
    }
}

void RootCheck::CheckAutostart() {
    const std::string file = AutostartFile();
    // An empty name means no autostart folder could be found; like a missing entry, it only gives
    // a note.
    if (!file.empty() && ::access(file.c_str(), F_OK) == 0) {
        Ok("autostart entry " + file);
    } else {
        Note("no autostart entry: the monitor starts when the driver starts it");
    }
}

void RootCheck::Ok(const std::string& what) {
    m_out << "ok      " << what << "\n";
}

void RootCheck::Note(const std::string& what) {
    m_out << "note    " << what << "\n";
}

void RootCheck::Missing(const std::string& what) {
    m_wrong = true;
    m_out << "missing " << what << "\n";
}

void RootCheck::Problem(const std::string& what) {
    m_wrong = true;
    m_out << "problem " << what << "\n";
}

}  // namespace setup
