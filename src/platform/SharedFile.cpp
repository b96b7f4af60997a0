#include "platform/SharedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/Diagnostics.h"
#include "platform/FileHistory.h"
#include "platform/FileLease.h"
#include "platform/ReadBuffer.h"
#include "platform/UniqueFd.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Nobody changed it for a while, so no writer is likely to be in the middle of a rewrite.
// An empty file is the likeliest half of one (truncated, not yet written): it must have been
// empty for much longer.
bool Quiet(const struct stat& st, milliseconds still) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long age = (static_cast<long long>(now.tv_sec) - st.st_mtim.tv_sec) * 1000000000LL +
                          (now.tv_nsec - st.st_mtim.tv_nsec);
    const long long needed = std::chrono::nanoseconds(st.st_size == 0 ? still * 10 : still).count();
    return age < 0 || age >= needed;  // a time in the future tells nothing
}

bool WriteAll(int fd, std::string_view data, off_t offset) {
    while (!data.empty()) {
        const ssize_t n = ::pwrite(fd, data.data(), data.size(), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
    return true;
}

// The path still names the file fd reads, with these bytes and in the state `read`. The
// state is looked at last, to leave the least time before the write that relies on it.
bool StillHolds(const std::string& path, int fd, const struct stat& read, std::string_view bytes) {
    thread_local ReadBuffer again;
    if (!again.Fill(fd, read.st_size) || again.View() != bytes) return false;
    struct stat byPath {};
    struct stat byFd {};
    return ::stat(path.c_str(), &byPath) == 0 && ::fstat(fd, &byFd) == 0 &&
           FileStamp::Of(byPath) == FileStamp::Of(read) &&
           FileStamp::Of(byFd) == FileStamp::Of(read);
}

// One fixed temporary name per file: the caller's lock makes it ours alone, and a writer
// killed before its rename leaves at most this one file, removed by the next write.
std::string TemporaryFor(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".kmx-tmp";
}

enum class Replaced { Yes, Failed, NotHere, Moved };

// A new file with content, the old one's mode, owner, group and access list, renamed over
// it. NotHere when such a file cannot be made in this folder or cannot keep them; Moved when
// unchanged() finds, right before the rename, that the old file moved on.
Replaced ReplaceFile(const std::string& path, int old, const struct stat& st,
                     std::string_view content, const std::function<bool()>& unchanged) {
    const std::string temp = TemporaryFor(path);
    ::unlink(temp.c_str());
    UniqueFd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.get() < 0)
        return errno == EACCES || errno == EPERM || errno == EEXIST ? Replaced::NotHere
                                                                    : Replaced::Failed;
    const auto discard = [&](Replaced why) {
        ::close(out.release());
        ::unlink(temp.c_str());
        return why;
    };
    if (!WriteAll(out.get(), content, 0)) {
        const int error = errno;
        discard(Replaced::Failed);
        errno = error;
        return Replaced::Failed;
    }
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
        ::fchown(out.get(), st.st_uid, st.st_gid) != 0) {
        return discard(Replaced::NotHere);
    }
    if (::fchmod(out.get(), st.st_mode & 07777) != 0) return discard(Replaced::Failed);
    char acl[4096];
    const ssize_t aclSize = ::fgetxattr(old, "system.posix_acl_access", acl, sizeof acl);
    if (aclSize > 0 && ::fsetxattr(out.get(), "system.posix_acl_access", acl,
                                   static_cast<std::size_t>(aclSize), 0) != 0) {
        return discard(Replaced::NotHere);
    }
    if (aclSize < 0 && errno != ENODATA && errno != ENOTSUP) return discard(Replaced::NotHere);
    FileHistory::Instance().RememberOwnWrite(out.get());
    if (::close(out.release()) != 0) {
        ::unlink(temp.c_str());
        return Replaced::Failed;
    }
    if (!unchanged()) {
        ::unlink(temp.c_str());
        return Replaced::Moved;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return error == EACCES || error == EPERM ? Replaced::NotHere : Replaced::Failed;
    }
    return Replaced::Yes;
}

// A missing file made with content, unless someone made it meanwhile.
std::optional<bool> MakeFile(const std::string& path, std::string_view content) {
    const std::string temp = TemporaryFor(path);
    ::unlink(temp.c_str());
    UniqueFd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (out.get() < 0) return false;
    const bool written = WriteAll(out.get(), content, 0);
    FileHistory::Instance().RememberOwnWrite(out.get());
    if (::close(out.release()) != 0 || !written) {
        const int error = errno;
        ::unlink(temp.c_str());
        errno = error;
        return false;
    }
    int rc = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {  // a file system without it
        rc = ::link(temp.c_str(), path.c_str());
        ::unlink(temp.c_str());
    }
    const int error = errno;
    if (rc == 0) return true;
    ::unlink(temp.c_str());
    errno = error;
    if (error == EEXIST) return std::nullopt;
    return false;
}

void Pause(milliseconds& pause) {
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, milliseconds(8));
}

}  // namespace

std::optional<std::string_view> SharedFile::Read(const std::string& path) const {
    if (path.empty()) return std::nullopt;
    thread_local ReadBuffer buffer;
    FileHistory& history = FileHistory::Instance();
    const auto start = Clock::now();
    milliseconds pause(1);
    for (;;) {
        const bool patient = Clock::now() - start < m_settings.readPatience;
        UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (fd.get() < 0) {
            // EWOULDBLOCK: one of our writers holds its lease for a moment.
            if ((errno == EWOULDBLOCK || errno == EINTR) && patient) {
                Pause(pause);
                continue;
            }
            return std::nullopt;
        }
        // Read first and look after: a file nobody has changed for a while cannot have
        // changed during the read.
        struct stat st {};
        if (!buffer.FillOnce(fd.get()) || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
            return std::nullopt;
        }
        if (!buffer.Complete() && !buffer.Fill(fd.get(), st.st_size)) return std::nullopt;
        const FileStamp stamp = FileStamp::Of(st);
        const bool whole = buffer.View().size() == static_cast<std::size_t>(st.st_size);
        const FileHistory::Recall recall = history.Recollect(stamp);
        if (whole && recall == FileHistory::Recall::Same) return buffer.View();
        const bool quiet = Quiet(st, m_settings.still);
        if (whole && recall == FileHistory::Recall::SameSize && quiet) {
            history.RememberWhole(stamp);
            return buffer.View();
        }
        // In a state we do not know the file may be half written by a writer that has it
        // open still: the lease tells, and where there is none the file's age must.
        if (!patient) return buffer.View();
        const FileLease lease(fd.get(), FileLease::Read);
        if (lease.state() == FileLease::Held) {  // no writer: read it again, whole
            struct stat held {};
            if (!buffer.Fill(fd.get(), st.st_size) || ::fstat(fd.get(), &held) != 0) {
                return std::nullopt;
            }
            if (buffer.View().size() == static_cast<std::size_t>(held.st_size)) {
                history.RememberWhole(FileStamp::Of(held));
                return buffer.View();
            }
        } else if (lease.state() == FileLease::Unavailable && whole && quiet) {
            history.RememberWhole(stamp);
            return buffer.View();
        }
        Pause(pause);
    }
}

bool SharedFile::Rewrite(const std::string& path, const Edit& edit, std::string* failure) const {
    const auto start = Clock::now();
    milliseconds pause(1);
    std::string reason;
    for (;;) {
        // For the first half of its patience a write also waits for a file to be still; then
        // it goes on from any whole read that it can still find in the file.
        const bool patient = Clock::now() - start < m_settings.writePatience / 2;
        switch (TryRewrite(path, edit, patient, reason)) {
            case Step::Written:
                return true;
            case Step::Failed:
                if (failure) *failure = reason;
                return false;
            case Step::Retry:
                break;
        }
        if (Clock::now() - start >= m_settings.writePatience) {
            if (failure) *failure = "it kept changing (another program rewrites it all the time)";
            return false;
        }
        Pause(pause);
    }
}

SharedFile::Step SharedFile::TryRewrite(const std::string& path, const Edit& edit, bool patient,
                                        std::string& failure) const {
    const auto fail = [&](std::string reason) {
        failure = std::move(reason);
        return Step::Failed;
    };
    const auto failWithError = [&] { return fail(ErrorText(errno)); };
    UniqueFd file(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) {
            const std::optional<std::string> content = edit(std::string_view());
            if (!content) return fail("the change cannot be made in it");
            const std::optional<bool> made = MakeFile(path, *content);
            if (!made) return Step::Retry;  // made by someone else meanwhile: edit theirs
            return *made ? Step::Written : failWithError();
        }
        return errno == EWOULDBLOCK || errno == EINTR ? Step::Retry : failWithError();
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) return failWithError();
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    if ((st.st_mode & S_IWUSR) == 0) return fail("the file is read-only");  // as on Windows

    const FileLease lease(file.get(), FileLease::Write);
    if (lease.state() == FileLease::Busy) return Step::Retry;  // open elsewhere: maybe mid-rewrite
    const bool leased = lease.state() == FileLease::Held;
    // Quiet: nobody, us included, changed it a moment ago, so no other writer is likely to be
    // under way. A state our own last write left is no torn one either.
    const bool quiet = Quiet(st, m_settings.still);
    if (!leased && patient && !quiet && !FileHistory::Instance().LeftByUs(FileStamp::Of(st))) {
        return Step::Retry;
    }

    thread_local ReadBuffer buffer;
    if (!buffer.Fill(file.get(), st.st_size)) return failWithError();
    struct stat read {};
    if (::fstat(file.get(), &read) != 0) return failWithError();
    const std::string_view bytes = buffer.View();
    if (FileStamp::Of(read) != FileStamp::Of(st) ||
        bytes.size() != static_cast<std::size_t>(st.st_size)) {
        return Step::Retry;  // it changed while it was read
    }
    const std::optional<std::string> content = edit(bytes);
    if (!content) return fail("the change cannot be made in it without altering other lines");
    if (*content == bytes) return Step::Written;  // nothing would change but the file's time
    // Under a lease nobody can have touched it; without one, look again right before writing.
    const auto unchanged = [&] { return leased || StillHolds(path, file.get(), read, bytes); };

    // A flag turning between "0" and "1" changes one byte: written in place it is as
    // indivisible as a rename and far lighter for a file rewritten around every exchange.
    // Only under a lease: without one the byte could land in a file the driver has just
    // truncated.
    const auto firstChange = static_cast<std::size_t>(
        std::mismatch(content->begin(), content->end(), bytes.begin(), bytes.end()).first -
        content->begin());
    if (leased && content->size() == bytes.size() &&
        std::string_view(*content).substr(firstChange + 1) == bytes.substr(firstChange + 1)) {
        if (::pwrite(file.get(), content->data() + firstChange, 1,
                     static_cast<off_t>(firstChange)) != 1) {
            return failWithError();
        }
        FileHistory::Instance().RememberOwnWrite(file.get());
        return Step::Written;
    }
    switch (ReplaceFile(path, file.get(), st, *content, unchanged)) {
        case Replaced::Yes:
            return Step::Written;
        case Replaced::Failed:
            return failWithError();
        case Replaced::Moved:
            return Step::Retry;
        case Replaced::NotHere:
            break;
    }
    // A replacement here would change who may use the file: rewrite it in place instead, from
    // its first changed byte in one write and then cut, so that a reader never finds it empty.
    // Unlike a rename this is not proof against a kill in the middle, and two writers in place
    // spoil each other's files: without a lease, only a file that has been still is written,
    // and the write fails when it never settles.
    if (!leased && !quiet) return Step::Retry;
    if (!unchanged()) return Step::Retry;
    if (!WriteAll(file.get(), std::string_view(*content).substr(firstChange),
                  static_cast<off_t>(firstChange))) {
        return failWithError();
    }
    if (content->size() < bytes.size() &&
        ::ftruncate(file.get(), static_cast<off_t>(content->size())) != 0) {
        return failWithError();
    }
    FileHistory::Instance().RememberOwnWrite(file.get());
    return Step::Written;
}

}  // namespace platform
