// Runs a piece of a test as another user, in a child process: how a driver's account and the
// monitor's share one root. Needs root to switch users; tests skip without it.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace testsupport {

inline bool CanSwitchUsers() {
    return ::geteuid() == 0;
}

// fn's result (true for success) as seen from the parent; false when the child could not
// become the user or died.
inline bool AsUser(uid_t uid, gid_t gid, std::vector<gid_t> groups,
                   const std::function<bool()>& fn) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        const bool switched = ::setgroups(groups.size(), groups.data()) == 0 &&
                              ::setgid(gid) == 0 && ::setuid(uid) == 0;
        ::_exit(switched && fn() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testsupport
