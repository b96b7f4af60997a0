/*
 * Gives an existing file write permission for its owner and keeps its other mode bits; false on an
 * empty path or when stat or chmod fails.
 */
#include "platform/FileAttributes.h"

#include <sys/stat.h>

namespace platform {

bool SetAttributesNormal(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    if ((st.st_mode & S_IWUSR) != 0) return true;
    return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

}  // namespace platform
