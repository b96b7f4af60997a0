/*
 * Builds the recorder's file paths under the platform folders; each path is empty when its folder
 * is unknown.
 */
#include "printlog/Paths.h"

#include "platform/Folders.h"

namespace printlog {
namespace {

// An empty folder gives an empty path rather than one rooted at "/VELM", so callers can test for
// it.
std::string Under(const std::string& folder, const char* path) {
    return folder.empty() ? std::string() : folder + path;
}

}  // namespace

std::string SmdFile(const platform::Folders& folders) {
    return Under(folders.ProgramFiles(), "/VELM/KMX4410RS/KMX4410RS_SMD_NET.DAT");
}

std::string DatabaseFile(const platform::Folders& folders) {
    return Under(folders.ProgramData(), "/VELM/KMX4410RS/KMX4410RS.MDB");
}

std::string ServerConfigFile(const platform::Folders& folders) {
    return Under(folders.ProgramData(), "/VELM/KMX4410RS/KMX4410RS_PRINTLOG.INI");
}

}  // namespace printlog
