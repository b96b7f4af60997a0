/*
 * Takes a kernel file lease when constructed and releases it when destroyed if it was held. The
 * kernel refusing with EAGAIN counts as Busy, and any other refusal as Unavailable.
 */
#include "platform/FileLease.h"

#include <fcntl.h>
#include <signal.h>

#include <cerrno>
#include <mutex>

namespace platform {
namespace {

// An open that breaks our lease sends us SIGIO, whose default action ends the process.
void IgnoreLeaseBreakSignal() {
    // Runs once per process, and only while SIGIO still has its default action, so a handler
    // installed elsewhere is left alone.
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGIO, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGIO, &ignore, nullptr);
        }
    });
}

}  // namespace

FileLease::FileLease(int fd, Kind kind) : m_fd(fd) {
    IgnoreLeaseBreakSignal();
    if (::fcntl(fd, F_SETLEASE, kind == Write ? F_WRLCK : F_RDLCK) == 0) {
        m_state = Held;
    } else {
        m_state = errno == EAGAIN ? Busy : Unavailable;
    }
}

FileLease::~FileLease() {
    // Only a held lease is released; the descriptor itself stays open and belongs to the caller.
    if (m_state == Held) ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
}

}  // namespace platform
