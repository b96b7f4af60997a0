// The USB printer-class interfaces of the system and the file calls on their pipes, behind
// one narrow interface: sysfs and /dev/usb/lpN on a real system, or the folder of simulated
// devices that KMX4410RS_USB_DEVICES names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct UsbPrinterInterface {
    std::string hardwareId;  // first hardware-ID string, USB\VID_xxxx&PID_xxxx&REV_xxxx
    std::string devicePath;
};

enum class ReadOutcome { Data, TimedOut, Failed };

class UsbDeviceLayer {
  public:
    virtual ~UsbDeviceLayer() = default;
    // The printer-class interfaces present, in the platform's order; nothing when no list
    // can be had.
    virtual std::optional<std::vector<UsbPrinterInterface>> ListPrinters() = 0;
    // The device path can be opened for reading and writing.
    virtual bool CheckDevice(const std::string& devicePath) = 0;
    // Descriptors, or -1. The write side fails when nobody reads the pipe.
    virtual int OpenWrite(const std::string& pipePath) = 0;
    virtual int OpenRead(const std::string& pipePath) = 0;
    // Bytes written, 0 or less on failure.
    virtual long Write(int fd, const char* data, std::size_t length) = 0;
    // Waits up to timeout for data, then reads once into buffer; count is the bytes read.
    virtual ReadOutcome Read(int fd, char* buffer, std::size_t size, int timeoutMilliseconds,
                             long& count) = 0;
    virtual void Close(int fd) = 0;
};

class LinuxUsbDeviceLayer : public UsbDeviceLayer {
  public:
    // simulatedFolder empty: the real sysfs and /dev.
    explicit LinuxUsbDeviceLayer(std::string simulatedFolder, std::string sysRoot = "/sys");
    static LinuxUsbDeviceLayer FromEnvironment();

    std::optional<std::vector<UsbPrinterInterface>> ListPrinters() override;
    bool CheckDevice(const std::string& devicePath) override;
    int OpenWrite(const std::string& pipePath) override;
    int OpenRead(const std::string& pipePath) override;
    long Write(int fd, const char* data, std::size_t length) override;
    ReadOutcome Read(int fd, char* buffer, std::size_t size, int timeoutMilliseconds,
                     long& count) override;
    void Close(int fd) override;

  private:
    std::optional<std::vector<UsbPrinterInterface>> ListSimulated() const;
    std::optional<std::vector<UsbPrinterInterface>> ListSysfs() const;

    std::string m_simulatedFolder;
    std::string m_sysRoot;
};

}  // namespace platform
