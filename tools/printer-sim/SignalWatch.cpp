/*
 * Turns SIGTERM and SIGINT into a non-blocking descriptor: the constructor blocks both so they
 * stay pending, then opens a signalfd; Caught reads one record.
 */
#include "printer-sim/SignalWatch.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace printersim {

SignalWatch::SignalWatch() {
    sigset_t signals;
    ::sigemptyset(&signals);
    ::sigaddset(&signals, SIGTERM);
    ::sigaddset(&signals, SIGINT);
    if (::sigprocmask(SIG_BLOCK, &signals, nullptr) != 0) {
        throw std::system_error(errno, std::generic_category(), "sigprocmask");
    }
    m_fd = FileDescriptor(::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK));
    if (!m_fd.valid()) throw std::system_error(errno, std::generic_category(), "signalfd");
}

bool SignalWatch::Caught() {
    signalfd_siginfo info{};
    // With nothing pending the non-blocking read fails, so this returns false.
    return ::read(m_fd.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info);
}

}  // namespace printersim
