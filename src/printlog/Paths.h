// The files of the recorder, under the suite's root.
#pragma once

#include <string>

namespace platform {
class Folders;
}

namespace printlog {

// Program Files/VELM/KMX4410RS/KMX4410RS_SMD_NET.DAT, or empty without that folder.
std::string SmdFile(const platform::Folders& folders);
// ProgramData/VELM/KMX4410RS/KMX4410RS.MDB, or empty without that folder.
std::string DatabaseFile(const platform::Folders& folders);
// ProgramData/VELM/KMX4410RS/KMX4410RS_PRINTLOG.INI, the server to forward to, or empty.
std::string ServerConfigFile(const platform::Folders& folders);

}  // namespace printlog
