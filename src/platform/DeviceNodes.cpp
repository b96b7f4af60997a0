/*
 * Opens and closes device nodes with the plain system calls. Every open adds close-on-exec, so
 * programs started later do not inherit a printer's descriptor.
 */
#include "platform/DeviceNodes.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

SystemDeviceNodes& SystemDeviceNodes::Instance() {
    static SystemDeviceNodes nodes;
    return nodes;
}

int SystemDeviceNodes::Open(const std::string& path, int flags) {
    return ::open(path.c_str(), flags | O_CLOEXEC);
}

void SystemDeviceNodes::Close(int fd) {
    if (fd >= 0) ::close(fd);
}

}  // namespace platform
