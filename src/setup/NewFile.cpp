/*
 * Creates files that must not already exist by writing a temporary file beside the target and then
 * moving it into place with a call that refuses an existing name, so the target holds either
 * nothing or the whole content. WriteNewFile writes, sets the mode and syncs the temporary file
 * before handing it to PlaceNewFile, which removes the temporary name whatever the outcome.
 * MakeFolders makes a path's missing parents first by recursing on everything before the last
 * slash.
 */
#include "setup/NewFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Diagnostics.h"
#include "platform/UniqueFd.h"

namespace setup {
namespace {

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Loops because write may take fewer bytes than asked; an interrupted call is retried, and zero
// bytes or any other failure gives false.
bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

NewFileOutcome PlaceNewFile(const std::string& temporary, const std::string& path,
                            std::string& error) {
    // Atomic and never over an existing file: the driver may have made it meanwhile.
    int result = ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without that flag: a hard link refuses an existing name as well.
        result = ::link(temporary.c_str(), path.c_str());
    }
    // errno is saved before unlink, which may change it; after a successful rename the unlink
    // finds nothing, and after a successful link it drops the temporary name.
    const int saved = errno;
    ::unlink(temporary.c_str());
    if (result == 0) return NewFileOutcome::Made;
    if (saved == EEXIST) return NewFileOutcome::Exists;
    error = platform::ErrorText(saved);
    return NewFileOutcome::Failed;
}

NewFileOutcome WriteNewFile(const std::string& path, std::string_view content, mode_t mode,
                            std::string& error) {
    // Only a quick early answer; the final move still refuses a file that appears after this test.
    if (::access(path.c_str(), F_OK) == 0) return NewFileOutcome::Exists;
    std::string temporary = path + ".new-XXXXXX";
    const platform::UniqueFd fd(::mkstemp(temporary.data()));
    if (fd.get() < 0) {
        error = platform::ErrorText(errno);
        return NewFileOutcome::Failed;
    }
    // The umask can only be read by setting it, so it is set to 0 and put back. mkstemp makes the
    // file 0600, and fchmod gives it the mode open would have given: 0644 stays 0644 under umask
    // 022 and becomes 0600 under umask 077.
    const mode_t umask = ::umask(0);
    ::umask(umask);
    // fsync comes before the move, so the content reaches the disk before the file gets its name.
    if (!WriteAll(fd.get(), content) || ::fchmod(fd.get(), mode & ~umask) != 0 ||
        ::fsync(fd.get()) != 0) {
        error = platform::ErrorText(errno);
        ::unlink(temporary.c_str());
        return NewFileOutcome::Failed;
    }
    return PlaceNewFile(temporary, path, error);
}

bool MakeFolders(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no path";
        return false;
    }
    if (IsDirectory(path)) return true;
    const std::size_t slash = path.rfind('/');
    // slash > 0 stops the recursion at the top: '/a' is made directly, while 'a/b' first makes
    // 'a'.
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), error)) {
        return false;
    }
    // EEXIST together with a directory means another process made it between the test and mkdir.
    if (::mkdir(path.c_str(), 0755) == 0 || (errno == EEXIST && IsDirectory(path))) return true;
    error = "cannot make the folder " + path + ": " + platform::ErrorText(errno);
    return false;
}

}  // namespace setup
