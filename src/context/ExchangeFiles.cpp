#include "context/ExchangeFiles.h"

#include "platform/Folders.h"

namespace context {
namespace {

// Joins folder and the parts with "/"; empty when the folder is unresolved or the result
// would not fit the path buffer.
std::string JoinPath(const std::string& folder, std::initializer_list<const char*> parts) {
    if (folder.empty()) return {};
    std::string path = folder;
    for (const char* part : parts) path.append("/").append(part);
    return path.size() < ExchangeFiles::kPathBuffer ? path : std::string();
}

}  // namespace

ExchangeFiles ExchangeFiles::Make(const platform::Folders& folders, transport::Build build) {
    const bool usb = build == transport::Build::Usb;
    ExchangeFiles files;
    files.smdFile =
        JoinPath(folders.ProgramFiles(),
                 {"VELM", "KMX4410RS", usb ? "KMX4410RS_SMD.DAT" : "KMX4410RS_SMD_NET.DAT"});
    files.messageFile = JoinPath(folders.PrinterDriver(),
                                 {"3", usb ? "KMX4410RS_RES.DAT" : "KMX4410RS_RES_NET.DAT"});
    if (usb) files.printerListFile = JoinPath(folders.ProgramFiles(), {"VELM", "VELMPRINTER.DAT"});
    files.winIni = folders.WinIni();
    return files;
}

}  // namespace context
