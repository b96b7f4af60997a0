// KMX4410RS_EXEPrintLog_NET: records the print job of section PRINT in the print log, once
// per start, and ends with exit code 0 whatever happened. "--list [N]" shows the log instead,
// "--list --server [N]" the server's, "--forward" forwards waiting rows to the server; every
// other argument is ignored.
#include <exception>
#include <iostream>
#include <string_view>

#include "platform/Folders.h"
#include "platform/ProfileStore.h"
#include "platform/SingleInstance.h"
#include "printlog/ForwardCommand.h"
#include "printlog/LogList.h"
#include "printlog/Paths.h"
#include "printlog/Recorder.h"
#include "printlog/ServerLogList.h"

int main(int argc, char** argv) {
    try {
        const platform::Folders folders = platform::Folders::FromEnvironment();
        if (argc >= 3 && std::string_view(argv[1]) == "--list" &&
            std::string_view(argv[2]) == "--server") {
            return printlog::RunServerList(folders, argc >= 4 ? argv[3] : nullptr, std::cout,
                                           std::cerr);
        }
        if (argc >= 2 && std::string_view(argv[1]) == "--forward") {
            return printlog::RunForward(folders, std::cout, std::cerr);
        }
        if (argc >= 2 && std::string_view(argv[1]) == "--list") {
            return printlog::RunList(printlog::DatabaseFile(folders), argc >= 3 ? argv[2] : nullptr,
                                     std::cout, std::cerr);
        }
        const platform::ProfileStore profiles;
        {
            // Held for the recording only: a job that arrives while this one waits for the
            // server must still be recorded.
            const platform::SingleInstance instance(folders.Root(),
                                                    "KMX4410RS_EXEPrintLog_NET.DLL");
            if (instance.AlreadyExists()) return 0;
            if (!printlog::Recorder({folders, profiles}).RecordPrintJob()) return 0;
        }
        printlog::ForwardAfterRecording(folders, profiles);
    } catch (const std::exception&) {
        // Nothing is reported to the driver: a failed recording only lacks its row.
    }
    return 0;
}
