// The real sysfs and /dev code of the USB device layer, against umockdev's fake /sys and
// /dev (the binary runs under umockdev-wrapper): discovery, the hardware ID and a whole
// exchange through /dev/usb/lp0, answered by a device-side thread, with the node allowing
// one open at a time as usblp does.
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <umockdev.h>
#include <unistd.h>

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <string>
#include <thread>

#include "platform/ProfileStore.h"
#include "platform/Trace.h"
#include "platform/UsbDeviceLayer.h"
#include "support/TempDir.h"
#include "transport/CNorvUsb.h"
#include "transport/usb/UsbChannel.h"

namespace {

// A printer on USB: the device 0efd:0097, its class-07 interface and the usblp node.
constexpr const char* kPrinter =
    "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/usbmisc/lp0\n"
    "N: usb/lp0\n"
    "E: DEVNAME=/dev/usb/lp0\n"
    "E: SUBSYSTEM=usbmisc\n"
    "\n"
    "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0\n"
    "E: SUBSYSTEM=usb\n"
    "E: DEVTYPE=usb_interface\n"
    "A: bInterfaceClass=07\n"
    "\n"
    "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1\n"
    "E: SUBSYSTEM=usb\n"
    "E: DEVTYPE=usb_device\n"
    "A: idVendor=0efd\n"
    "A: idProduct=0097\n"
    "A: bcdDevice=0100\n";

// A mass-storage device beside it: class 08, no usblp node.
constexpr const char* kDisk =
    "P: /devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0\n"
    "E: SUBSYSTEM=usb\n"
    "E: DEVTYPE=usb_interface\n"
    "A: bInterfaceClass=08\n"
    "\n"
    "P: /devices/pci0000:00/0000:00:14.0/usb1/1-2\n"
    "E: SUBSYSTEM=usb\n"
    "E: DEVTYPE=usb_device\n"
    "A: idVendor=0781\n"
    "A: idProduct=5567\n"
    "A: bcdDevice=0100\n";

// The node's open and close as usblp allows them: one descriptor at a time per node, a second
// open fails with EBUSY. umockdev's node (a pty) would accept any number.
class UsblpNodes : public platform::DeviceNodes {
  public:
    int Open(const std::string& path, int flags) override {
        if (m_open.count(path)) {
            errno = EBUSY;
            return -1;
        }
        const int fd = platform::SystemDeviceNodes::Instance().Open(path, flags);
        if (fd >= 0) m_open[path] = fd;
        return fd;
    }
    void Close(int fd) override {
        std::erase_if(m_open, [fd](const auto& entry) { return entry.second == fd; });
        platform::SystemDeviceNodes::Instance().Close(fd);
    }
    // Another program takes the node, as a print spooler's backend would.
    int Hold(const std::string& path) { return Open(path, O_RDWR); }

  private:
    std::map<std::string, int> m_open;
};

class Testbed {
  public:
    Testbed() : m_testbed(umockdev_testbed_new()) {}
    ~Testbed() { g_object_unref(m_testbed); }
    bool Add(const char* description) {
        GError* error = nullptr;
        const bool ok = umockdev_testbed_add_from_string(m_testbed, description, &error);
        if (error) g_error_free(error);
        return ok;
    }
    int DeviceSide(const char* node) { return umockdev_testbed_get_dev_fd(m_testbed, node); }

  private:
    UMockdevTestbed* m_testbed;
};

// Answers the isolator's request and every command on the device side of /dev/usb/lp0.
class DeviceThread {
  public:
    explicit DeviceThread(int fd) : m_fd(fd) {
        termios raw{};
        if (::tcgetattr(fd, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(fd, TCSANOW, &raw);
        }
        m_thread = std::thread([this] { Serve(); });
    }
    ~DeviceThread() {
        m_stop = true;
        m_thread.join();
    }
    std::string Received() const { return m_received; }

  private:
    void Serve() {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            char buf[256];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0) continue;
            const std::string command(buf, static_cast<std::size_t>(n));
            m_received += command;
            const std::string answer =
                command == std::string(transport::UsbChannel::kAuthenticationRequest)
                    ? "417730ABCDQVT123"
                    : "Status=Ready CODE=10001\r\n";
            (void)!::write(m_fd, answer.data(), answer.size());
        }
    }
    int m_fd;
    std::atomic<bool> m_stop{false};
    std::string m_received;
    std::thread m_thread;
};

TEST(SysfsDiscovery, FindsThePrinterInterfaceWithItsHardwareId) {
    Testbed testbed;
    ASSERT_TRUE(testbed.Add(kDisk));
    ASSERT_TRUE(testbed.Add(kPrinter));
    UsblpNodes nodes;
    platform::LinuxUsbDeviceLayer layer("", platform::NeverStop(), nodes);
    const auto printers = layer.ListPrinters();
    ASSERT_TRUE(printers);
    ASSERT_EQ(printers->size(), 1u);
    EXPECT_EQ(printers->at(0).hardwareId, "USB\\VID_0EFD&PID_0097&REV_0100");
    EXPECT_EQ(printers->at(0).devicePath, "/dev/usb/lp0");
    EXPECT_TRUE(layer.CheckDevice("/dev/usb/lp0"));
    const int held = nodes.Hold("/dev/usb/lp0");
    ASSERT_GE(held, 0);
    EXPECT_FALSE(layer.CheckDevice("/dev/usb/lp0"));
    nodes.Close(held);
}

TEST(SysfsDiscovery, AWholeExchangeGoesThroughTheUsblpNode) {
    Testbed testbed;
    ASSERT_TRUE(testbed.Add(kPrinter));
    const int deviceSide = testbed.DeviceSide("/dev/usb/lp0");
    ASSERT_GE(deviceSide, 0);
    DeviceThread device(deviceSide);

    testsupport::TempDir dir;
    const std::string smd = dir / "KMX4410RS_SMD.DAT";
    platform::ProfileStore profile;
    platform::Trace trace;
    UsblpNodes nodes;
    platform::LinuxUsbDeviceLayer layer("", platform::NeverStop(), nodes);
    transport::UsbChannel channel(layer, profile, {smd, dir / "win.ini"}, trace, {2000});
    transport::CNorvUsb t(transport::Build::Usb, channel, profile, smd, trace);

    ASSERT_EQ(t.Connect(1), 1);
    EXPECT_EQ(channel.m_szWritePipe, "/dev/usb/lp0/PIPE00");
    EXPECT_EQ(profile.ReadString(smd, "DRVMSG", "Iden", "", 260), "417730ABCDQVT123");
    EXPECT_EQ(t.Transact("CheckStatus?", 1), 1);
    EXPECT_EQ(t.m_Results[0].nCode, 10001);
    EXPECT_EQ(device.Received(),
              std::string(transport::UsbChannel::kAuthenticationRequest) + "CheckStatus?");

    // Another program holding the node: the exchange cannot open it and the printer is lost.
    const int held = nodes.Hold("/dev/usb/lp0");
    EXPECT_EQ(t.Transact("CheckStatus?", 1), 0);
    EXPECT_EQ(t.m_bPresent, 0);
    EXPECT_EQ(t.Connect(1), 0);
    nodes.Close(held);
}

}  // namespace
