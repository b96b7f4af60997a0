// KMX4410RS_EXEPrintLog_NET: records the print job of section PRINT in the print log, once
// per start, and ends with exit code 0 whatever happened. "--list [N]" shows the log instead;
// every other argument is ignored.
#include <exception>
#include <iostream>
#include <string_view>

#include "platform/Folders.h"
#include "platform/ProfileStore.h"
#include "platform/SingleInstance.h"
#include "printlog/LogList.h"
#include "printlog/Paths.h"
#include "printlog/Recorder.h"

int main(int argc, char** argv) {
    try {
        const platform::Folders folders = platform::Folders::FromEnvironment();
        if (argc >= 2 && std::string_view(argv[1]) == "--list") {
            return printlog::RunList(printlog::DatabaseFile(folders), argc >= 3 ? argv[2] : nullptr,
                                     std::cout, std::cerr);
        }
        const platform::SingleInstance instance(folders.Root(), "KMX4410RS_EXEPrintLog_NET.DLL");
        if (instance.AlreadyExists()) return 0;
        const platform::ProfileStore profiles;
        printlog::Recorder({folders, profiles}).RecordPrintJob();
    } catch (const std::exception&) {
        // Nothing is reported to the driver: a failed recording only lacks its row.
    }
    return 0;
}
