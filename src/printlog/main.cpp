// KMX4410RS_EXEPrintLog_NET: records the print job of section PRINT in the print log, once
// per start (the driver's side starts it without arguments), and ends with exit code 0
// whatever happened. "--list [N]" shows the log instead; any other argument records nothing.
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/Diagnostics.h"
#include "platform/Folders.h"
#include "platform/ProfileStore.h"
#include "platform/ProgramInfo.h"
#include "platform/SingleInstance.h"
#include "platform/Trace.h"
#include "printlog/LogList.h"
#include "printlog/Paths.h"
#include "printlog/Recorder.h"

namespace {

constexpr const char* kName = "KMX4410RS_EXEPrintLog_NET";

constexpr std::string_view kUsage =
    "Usage: KMX4410RS_EXEPrintLog_NET\n"
    "       KMX4410RS_EXEPrintLog_NET --list [N]\n\n"
    "Without arguments (as the printer driver's side starts it): copies the print job of\n"
    "section PRINT of the network exchange file into one new row of table PRINTDOC_NET of the\n"
    "print-log database, and ends. With --list: prints the last N rows (default 20).\n\n"
    "Files, under the root folder that plays drive C:\n"
    "  Program Files/VELM/KMX4410RS/KMX4410RS_SMD_NET.DAT  the job (section PRINT), read only\n"
    "  ProgramData/VELM/KMX4410RS/KMX4410RS.MDB            the print log (SQLite), made by\n"
    "                                                      kmx4410rs-setup, never here\n\n"
    "Environment:\n"
    "  KMX4410RS_ROOT   the root folder (default $XDG_DATA_HOME/kmx4410rs, or\n"
    "                   ~/.local/share/kmx4410rs)\n"
    "  KMX4410RS_TRACE  a file to append a JSON line per step to (off when unset)\n\n"
    "Exit status: 0 when recording, whatever happened (a failed recording only lacks its\n"
    "row; the reason goes to standard error); --list: 0, or 1 when the log cannot be read.\n"
    "Documentation: docs/printlog.md of the suite (installed under /usr/share/doc/kmx4410rs).\n";

}  // namespace

int main(int argc, char** argv) {
    if (platform::AnswerInfoOptions(argc, argv, kName, kUsage)) return 0;
    const platform::Diagnostics diagnostics(kName);
    try {
        if (argc >= 2 && std::string_view(argv[1]) == "--list") {
            const platform::Folders folders = platform::Folders::FromEnvironment();
            return printlog::RunList(printlog::DatabaseFile(folders), argc >= 3 ? argv[2] : nullptr,
                                     std::cout, std::cerr);
        }
        if (argc >= 2) {
            diagnostics.Report("unknown argument '" + std::string(argv[1]) +
                               "': nothing recorded (see --help)");
            return 0;
        }
        const platform::Folders folders = platform::Folders::FromEnvironment();
        if (!folders.Problem().empty()) diagnostics.Report(folders.Problem());
        const platform::SingleInstance instance(folders.Root(), "KMX4410RS_EXEPrintLog_NET.DLL");
        if (instance.AlreadyExists()) return 0;
        const platform::Trace trace = platform::Trace::FromEnvironment();
        const platform::ProfileStore profiles(&trace, {}, &diagnostics);
        std::string failure;
        if (!printlog::Recorder({folders, profiles, printlog::Recorder::kBusyTimeout, &trace})
                 .RecordPrintJob(&failure)) {
            diagnostics.Report("the print job was not recorded: " + failure);
        }
    } catch (const std::exception& error) {
        // Nothing reaches the driver: a failed recording only lacks its row.
        diagnostics.Report(std::string("the print job was not recorded: ") + error.what());
    }
    return 0;
}
