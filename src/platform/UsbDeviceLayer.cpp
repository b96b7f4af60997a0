#include "platform/UsbDeviceLayer.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/StopSignals.h"

namespace platform {
namespace {

std::vector<std::string> SortedEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The first line of a small file, at most 1024 bytes of it; empty for anything but a regular
// file (a FIFO would block the read for ever).
std::string FirstLine(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    std::string line(1024, '\0');
    struct stat st {};
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = ::read(fd, line.data(), line.size());
    ::close(fd);
    line.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return line.substr(0, line.find_first_of("\r\n"));
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsDeviceNode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// A real usblp node serves both pipes itself: ".../lp0/PIPE00" opens "/dev/usb/lp0".
std::string NodeOf(const std::string& pipePath) {
    const std::size_t slash = pipePath.rfind('/');
    if (slash == std::string::npos) return pipePath;
    const std::string parent = pipePath.substr(0, slash);
    return IsDeviceNode(parent) ? parent : pipePath;
}

}  // namespace

LinuxUsbDeviceLayer::LinuxUsbDeviceLayer(std::string simulatedFolder, std::string sysRoot)
    : m_simulatedFolder(std::move(simulatedFolder)), m_sysRoot(std::move(sysRoot)) {}

LinuxUsbDeviceLayer LinuxUsbDeviceLayer::FromEnvironment() {
    const char* folder = std::getenv("KMX4410RS_USB_DEVICES");
    return LinuxUsbDeviceLayer(folder ? folder : "");
}

std::optional<std::vector<UsbPrinterInterface>> LinuxUsbDeviceLayer::ListPrinters() {
    return m_simulatedFolder.empty() ? ListSysfs() : ListSimulated();
}

// Each sub-folder is a device: its path is the folder, its hardware ID the first line of
// its file hardware_id.
std::optional<std::vector<UsbPrinterInterface>> LinuxUsbDeviceLayer::ListSimulated() const {
    if (!IsDirectory(m_simulatedFolder)) return std::nullopt;
    std::vector<UsbPrinterInterface> devices;
    for (const std::string& name : SortedEntries(m_simulatedFolder)) {
        const std::string path = m_simulatedFolder + "/" + name;
        if (!IsDirectory(path)) continue;
        devices.push_back({FirstLine(path + "/hardware_id"), path});
    }
    return devices;
}

// Interfaces of class 07 that usblp serves (usbmisc/lpN), by interface name; the hardware ID
// comes from the parent device's identifiers.
std::optional<std::vector<UsbPrinterInterface>> LinuxUsbDeviceLayer::ListSysfs() const {
    const std::string bus = m_sysRoot + "/bus/usb/devices";
    if (!IsDirectory(bus)) return std::nullopt;
    std::vector<UsbPrinterInterface> devices;
    for (const std::string& name : SortedEntries(bus)) {
        const std::string interface = bus + "/" + name;
        if (name.find(':') == std::string::npos) continue;  // a device, not an interface
        if (FirstLine(interface + "/bInterfaceClass") != "07") continue;
        std::string node;
        for (const std::string& entry : SortedEntries(interface + "/usbmisc")) {
            if (entry.rfind("lp", 0) == 0) {
                node = entry;
                break;
            }
        }
        if (node.empty()) continue;
        const std::string parent = interface + "/..";
        const std::string id = "USB\\VID_" + Upper(FirstLine(parent + "/idVendor")) + "&PID_" +
                               Upper(FirstLine(parent + "/idProduct")) + "&REV_" +
                               Upper(FirstLine(parent + "/bcdDevice"));
        devices.push_back({id, "/dev/usb/" + node});
    }
    return devices;
}

bool LinuxUsbDeviceLayer::CheckDevice(const std::string& devicePath) {
    if (IsDirectory(devicePath)) return ::access(devicePath.c_str(), R_OK | W_OK) == 0;
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

int LinuxUsbDeviceLayer::OpenWrite(const std::string& pipePath) {
    // Non-blocking, so a FIFO without a reader fails (ENXIO) instead of hanging; then
    // blocking writes as on Windows.
    const int fd = ::open(NodeOf(pipePath).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int LinuxUsbDeviceLayer::OpenRead(const std::string& pipePath) {
    return ::open(NodeOf(pipePath).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

long LinuxUsbDeviceLayer::Write(int fd, const char* data, std::size_t length) {
    if (fd < 0) return -1;
    ssize_t n;
    do {
        n = ::write(fd, data, length);
    } while (n < 0 && errno == EINTR);
    return n;
}

ReadOutcome LinuxUsbDeviceLayer::Read(int fd, char* buffer, std::size_t size,
                                      int timeoutMilliseconds, long& count) {
    count = 0;
    // The stop signals' descriptor wakes the wait too: once the program is asked to stop,
    // nothing more is waited for (a signal just before the poll is not lost).
    pollfd p[2] = {{fd, POLLIN, 0}, {StopSignals::Fd(), POLLIN, 0}};
    if (StopSignals::Requested()) return ReadOutcome::Failed;
    const int ready = ::poll(p, p[1].fd >= 0 ? 2 : 1, timeoutMilliseconds);
    if (ready == 0) return ReadOutcome::TimedOut;
    if (ready < 0 || (p[0].revents & POLLIN) == 0) return ReadOutcome::Failed;
    const ssize_t n = ::read(fd, buffer, size);
    if (n <= 0) return ReadOutcome::Failed;
    count = n;
    return ReadOutcome::Data;
}

void LinuxUsbDeviceLayer::Close(int fd) {
    if (fd >= 0) ::close(fd);
}

}  // namespace platform
