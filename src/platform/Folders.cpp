/*
 * Picks a root folder from the environment and lays Windows-style folders out under it, making
 * them with mode 0755 unless Look is asked. A folder that fails leaves its path empty. Only the
 * first reason for a failure is kept in Problem, so later failures do not hide the cause.
 */
#include "platform/Folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Diagnostics.h"

namespace platform {
namespace {

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p; true when the folder exists afterwards.
bool MakeFolders(const std::string& path) {
    // An empty path fails, and an existing directory succeeds without any mkdir.
    if (path.empty() || IsDirectory(path)) return !path.empty();
    const std::size_t slash = path.rfind('/');
    // Parents are made first, by recursion; a leading slash stops the recursion, so /a/b makes /a
    // and then /a/b.
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) {
        return false;
    }
    // EEXIST counts as success only when what exists is a directory, not a file of that name.
    return ::mkdir(path.c_str(), 0755) == 0 || (errno == EEXIST && IsDirectory(path));
}

// The folder under the root, made when missing; empty, with the reason, when it cannot be.
std::string Resolve(const std::string& root, const char* sub, std::string& problem) {
    if (root.empty()) return {};
    std::string path = root + "/" + sub;
    if (MakeFolders(path)) return path;
    // Only the first failure is recorded, so later folders do not overwrite the reason.
    if (problem.empty()) problem = "cannot make the folder " + path + ": " + ErrorText(errno);
    return {};
}

}  // namespace

std::string Folders::RootFromEnvironment() {
    if (const char* root = std::getenv("KMX4410RS_ROOT"); root && *root) return root;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
        return std::string(data) + "/kmx4410rs";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::string(home) + "/.local/share/kmx4410rs";
    }
    return {};
}

Folders Folders::FromEnvironment() {
    return Folders(RootFromEnvironment());
}

Folders::Folders(const std::string& root, Creation creation) {
    // Trailing slashes are dropped but a lone "/" stays, so "/data//" becomes "/data".
    std::string trimmed = root;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    if (trimmed.empty()) {
        m_problem = "no root folder: set KMX4410RS_ROOT, XDG_DATA_HOME or HOME";
        return;
    }
    const bool make = creation == Creation::Make;
    if (make && !MakeFolders(trimmed)) {
        m_problem = "cannot use the root folder " + trimmed + ": " + ErrorText(errno);
        return;
    }
    m_root = trimmed;
    const auto folder = [&](const char* sub) {
        // With Look the path is only named, never checked or made.
        return make ? Resolve(m_root, sub, m_problem) : m_root + "/" + sub;
    };
    m_programFiles = folder("Program Files");
    m_programData = folder("ProgramData");
    m_windows = folder("windows");
    m_printerDriver = folder("windows/system32/spool/drivers/x64");
}

std::string Folders::WinIni() const {
    return m_windows.empty() ? std::string() : m_windows + "/win.ini";
}

}  // namespace platform
