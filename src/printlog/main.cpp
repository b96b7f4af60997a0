// KMX4410RS_EXEPrintLog_NET: records the print job of section PRINT in the print log, once
// per start (the driver's side starts it without arguments), forwards waiting rows to the
// office's server when one is configured, and ends with exit code 0 whatever happened.
// "--list [N]" shows the log instead, "--list --server [N]" the server's, "--forward" forwards
// the backlog; any other argument records nothing.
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
#include "printlog/ForwardCommand.h"
#include "printlog/LogList.h"
#include "printlog/Paths.h"
#include "printlog/Recorder.h"
#include "printlog/ServerLogList.h"

namespace {

constexpr const char* kName = "KMX4410RS_EXEPrintLog_NET";

constexpr std::string_view kUsage =
    "Usage: KMX4410RS_EXEPrintLog_NET\n"
    "       KMX4410RS_EXEPrintLog_NET --list [--server] [N]\n"
    "       KMX4410RS_EXEPrintLog_NET --forward\n\n"
    "Without arguments (as the printer driver's side starts it): copies the print job of\n"
    "section PRINT of the network exchange file into one new row of table PRINTDOC_NET of the\n"
    "print-log database, forwards the rows not yet on the office's server when one is\n"
    "configured, and ends. With --list: prints the last N rows (default 20); with --server,\n"
    "the server's, of every machine. --forward: forwards every waiting row (for a timer).\n\n"
    "Files, under the root folder that plays drive C:\n"
    "  Program Files/VELM/KMX4410RS/KMX4410RS_SMD_NET.DAT  the job (section PRINT), read only\n"
    "  ProgramData/VELM/KMX4410RS/KMX4410RS.MDB            the print log (SQLite), made by\n"
    "                                                      kmx4410rs-setup, never here\n"
    "  ProgramData/VELM/KMX4410RS/KMX4410RS_PRINTLOG.INI   [Server] Connection: the server\n"
    "                                                      (a libpq connection string)\n\n"
    "Environment:\n"
    "  KMX4410RS_ROOT   the root folder (default $XDG_DATA_HOME/kmx4410rs, or\n"
    "                   ~/.local/share/kmx4410rs)\n"
    "  KMX4410RS_TRACE  a file to append a JSON line per step to (off when unset)\n\n"
    "Exit status: 0 when recording, whatever happened (a failed recording only lacks its\n"
    "row; the reason goes to standard error); --list: 0, or 1 when the log cannot be read;\n"
    "--forward: 0 when no row is left waiting, else 1 with the reason.\n"
    "Documentation: docs/printlog.md of the suite (installed under /usr/share/doc/kmx4410rs).\n";

}  // namespace

int main(int argc, char** argv) {
    if (platform::AnswerInfoOptions(argc, argv, kName, kUsage)) return 0;
    const platform::Diagnostics diagnostics(kName);
    try {
        if (argc >= 3 && std::string_view(argv[1]) == "--list" &&
            std::string_view(argv[2]) == "--server") {
            return printlog::RunServerList(platform::Folders::FromEnvironment(),
                                           argc >= 4 ? argv[3] : nullptr, std::cout, std::cerr);
        }
        if (argc >= 2 && std::string_view(argv[1]) == "--forward") {
            return printlog::RunForward(platform::Folders::FromEnvironment(), std::cout, std::cerr);
        }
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
        const platform::Trace trace = platform::Trace::FromEnvironment();
        const platform::ProfileStore profiles(&trace, {}, &diagnostics);
        {
            // Held for the recording only: a job that arrives while this one waits for the
            // server must still be recorded.
            const platform::SingleInstance instance(folders.Root(),
                                                    "KMX4410RS_EXEPrintLog_NET.DLL");
            if (instance.AlreadyExists()) return 0;
            std::string failure;
            if (!printlog::Recorder({folders, profiles, printlog::Recorder::kBusyTimeout, &trace})
                     .RecordPrintJob(&failure)) {
                diagnostics.Report("the print job was not recorded: " + failure);
                return 0;
            }
        }
        printlog::ForwardAfterRecording(folders, profiles);
    } catch (const std::exception& error) {
        // Nothing reaches the driver: a failed recording only lacks its row.
        diagnostics.Report(std::string("the print job was not recorded: ") + error.what());
    }
    return 0;
}
