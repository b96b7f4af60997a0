// The query and command modes are not built in yet; they report failure and write nothing.
#include <cstdio>

#include "context/CPPL_W3.h"

namespace context {

int CPPL_W3::RunIniQuery() {
    std::fputs("the printer information query is not part of this build\n", stderr);
    return 0;
}
int CPPL_W3::RunDrvQuery() { return RunIniQuery(); }
int CPPL_W3::RunCommands() {
    std::fputs("the command mode is not part of this build\n", stderr);
    return 0;
}

}  // namespace context
