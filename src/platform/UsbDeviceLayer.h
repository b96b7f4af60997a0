// The USB printer-class interfaces of the system and the file calls on their pipes, behind
// one narrow interface: sysfs and /dev/usb/lpN on a real system, or the folder of simulated
// devices that KMX4410RS_USB_DEVICES names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/DeviceNodes.h"
#include "platform/StopRequest.h"

namespace platform {

struct UsbPrinterInterface {
    std::string hardwareId;  // first hardware-ID string, USB\VID_xxxx&PID_xxxx&REV_xxxx
    std::string devicePath;
};

// The descriptors of one opened device. A real node serves both pipes from one descriptor
// (write and read are then the same); a simulated device has a FIFO for each and a lock on
// its folder that keeps it ours.
struct UsbPipes {
    int write = -1;
    int read = -1;
    int hold = -1;
    bool node = false;  // write and read came from DeviceNodes
};

enum class ReadOutcome { Data, TimedOut, Failed };

class UsbDeviceLayer {
  public:
    virtual ~UsbDeviceLayer() = default;
    // The printer-class interfaces present, in the platform's order; nothing when no list
    // can be had.
    virtual std::optional<std::vector<UsbPrinterInterface>> ListPrinters() = 0;
    // The device can be opened for reading and writing now (nobody else holds it).
    virtual bool CheckDevice(const std::string& devicePath) = 0;
    // Opens the device the pipe paths belong to, once, for the sides asked. A device that
    // something else holds open refuses both sides (errno EBUSY); a write pipe nobody reads
    // (a gone simulated printer) refuses its side.
    virtual UsbPipes OpenPipes(const std::string& writePipe, const std::string& readPipe,
                               bool write, bool read) = 0;
    virtual void ClosePipes(UsbPipes& pipes) = 0;
    // Bytes written, 0 or less on failure (errno set).
    virtual long Write(int fd, const char* data, std::size_t length) = 0;
    // Waits up to timeout for data, then reads once into buffer; count is the bytes read.
    virtual ReadOutcome Read(int fd, char* buffer, std::size_t size, int timeoutMilliseconds,
                             long& count) = 0;
};

class LinuxUsbDeviceLayer : public UsbDeviceLayer {
  public:
    // simulatedFolder empty: the real sysfs and /dev. A stop request ends a read's wait.
    explicit LinuxUsbDeviceLayer(std::string simulatedFolder,
                                 const StopRequest& stop = NeverStop(),
                                 DeviceNodes& nodes = SystemDeviceNodes::Instance(),
                                 std::string sysRoot = "/sys");
    static LinuxUsbDeviceLayer FromEnvironment(const StopRequest& stop);

    std::optional<std::vector<UsbPrinterInterface>> ListPrinters() override;
    bool CheckDevice(const std::string& devicePath) override;
    UsbPipes OpenPipes(const std::string& writePipe, const std::string& readPipe, bool write,
                       bool read) override;
    void ClosePipes(UsbPipes& pipes) override;
    long Write(int fd, const char* data, std::size_t length) override;
    ReadOutcome Read(int fd, char* buffer, std::size_t size, int timeoutMilliseconds,
                     long& count) override;

  private:
    std::optional<std::vector<UsbPrinterInterface>> ListSimulated() const;
    std::optional<std::vector<UsbPrinterInterface>> ListSysfs() const;
    UsbPipes OpenNode(const std::string& node, bool write, bool read);
    UsbPipes OpenSimulated(const std::string& writePipe, const std::string& readPipe, bool write,
                           bool read);

    std::string m_simulatedFolder;
    const StopRequest& m_stop;
    DeviceNodes& m_nodes;
    std::string m_sysRoot;
};

}  // namespace platform
