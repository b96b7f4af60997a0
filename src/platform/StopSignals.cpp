/*
 * Turns SIGTERM, SIGINT and SIGHUP into a stop request: the handler sets a flag and writes a byte
 * to a nonblocking self-pipe whose read end is the wake descriptor. Setup is skipped once the pipe
 * exists.
 */
#include "platform/StopSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace platform {
namespace {

volatile sig_atomic_t g_requested = 0;
int g_pipe[2] = {-1, -1};

void OnSignal(int) {
    // The handler saves errno, because its write could overwrite the value the interrupted code is
    // about to read.
    const int saved = errno;
    g_requested = 1;
    if (g_pipe[1] >= 0) {
        const char c = 's';
        (void)!::write(g_pipe[1], &c, 1);
    }
    errno = saved;
}

}  // namespace

StopSignals::StopSignals() {
    if (g_pipe[0] >= 0) return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
    ::signal(SIGPIPE, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

bool StopSignals::Requested() const {
    return g_requested != 0;
}

int StopSignals::WakeFd() const {
    return g_pipe[0];
}

}  // namespace platform
