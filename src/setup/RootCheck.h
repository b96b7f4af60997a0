// kmx4410rs-setup --check: what a root lacks or has wrong, without changing anything.
#pragma once

#include <ostream>
#include <string>

#include "platform/ProfileStore.h"
#include "platform/UsbDeviceLayer.h"
#include "setup/RootLayout.h"

namespace setup {

class RootCheck {
  public:
    RootCheck(const RootLayout& layout, platform::UsbDeviceLayer& usb, std::ostream& out);

    // 0 nothing wrong, 1 something missing or wrong.
    int Run();

  private:
    void CheckFolder(const std::string& path);
    void CheckFile(const std::string& path, bool written);
    void CheckPrinter();
    void CheckDatabase();
    void CheckUsbDevices();
    void CheckAutostart();
    void Ok(const std::string& what);
    void Note(const std::string& what);
    void Missing(const std::string& what);
    void Problem(const std::string& what);

    const RootLayout& m_layout;
    platform::UsbDeviceLayer& m_usb;
    std::ostream& m_out;
    platform::ProfileStore m_profiles;
    bool m_wrong = false;
};

}  // namespace setup
