// Opening and closing a device node. The kernel's usblp driver lets one descriptor at a time
// hold a printer's node: a second open fails with EBUSY. Tests put a stand-in here that
// refuses in the same way where their fake node would not.
#pragma once

#include <string>

namespace platform {

class DeviceNodes {
  public:
    virtual ~DeviceNodes() = default;
    // A descriptor, or -1 with errno set.
    virtual int Open(const std::string& path, int flags) = 0;
    virtual void Close(int fd) = 0;
};

class SystemDeviceNodes : public DeviceNodes {
  public:
    static SystemDeviceNodes& Instance();
    int Open(const std::string& path, int flags) override;
    void Close(int fd) override;
};

}  // namespace platform
