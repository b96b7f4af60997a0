#include "platform/UsbDeviceLayer.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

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

std::string Parent(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// A simulated device is held by whoever has it open: an exclusive lock on its folder, never
// on a pipe (the printer's side holds those). A second opener gets EBUSY, as from usblp.
int HoldFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        errno = EBUSY;
        return -1;
    }
    return fd;
}

// The printer's side holds its command FIFO open while it lives; one that died (a crashed
// simulator) leaves the files but no reader, and a non-blocking open for writing fails.
bool HasReader(const std::string& fifo) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Blocking writes, as on Windows; reads wait in poll first.
void ClearNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

}  // namespace

LinuxUsbDeviceLayer::LinuxUsbDeviceLayer(std::string simulatedFolder, const StopRequest& stop,
                                         DeviceNodes& nodes, std::string sysRoot)
    : m_simulatedFolder(std::move(simulatedFolder)),
      m_stop(stop),
      m_nodes(nodes),
      m_sysRoot(std::move(sysRoot)) {}

LinuxUsbDeviceLayer LinuxUsbDeviceLayer::FromEnvironment(const StopRequest& stop) {
    const char* folder = std::getenv("KMX4410RS_USB_DEVICES");
    return LinuxUsbDeviceLayer(folder ? folder : "", stop);
}

std::optional<std::vector<UsbPrinterInterface>> LinuxUsbDeviceLayer::ListPrinters() {
    return m_simulatedFolder.empty() ? ListSysfs() : ListSimulated();
}

// Each sub-folder whose printer side is alive is a device, as only present devices are
// listed: its path is the folder, its hardware ID the first line of its file hardware_id.
std::optional<std::vector<UsbPrinterInterface>> LinuxUsbDeviceLayer::ListSimulated() const {
    if (!IsDirectory(m_simulatedFolder)) return std::nullopt;
    std::vector<UsbPrinterInterface> devices;
    for (const std::string& name : SortedEntries(m_simulatedFolder)) {
        const std::string path = m_simulatedFolder + "/" + name;
        if (!IsDirectory(path) || !HasReader(path + "/PIPE00")) continue;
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
    if (IsDirectory(devicePath)) {
        if (::access(devicePath.c_str(), R_OK | W_OK) != 0) return false;
        const int hold = HoldFolder(devicePath);
        if (hold < 0) return false;
        ::close(hold);
        return true;
    }
    const int fd = m_nodes.Open(devicePath, O_RDWR | O_NONBLOCK);
    if (fd < 0) return false;
    m_nodes.Close(fd);
    return true;
}

UsbPipes LinuxUsbDeviceLayer::OpenPipes(const std::string& writePipe, const std::string& readPipe,
                                        bool write, bool read) {
    if (!write && !read) return {};
    const std::string device = Parent(write ? writePipe : readPipe);
    if (IsDeviceNode(device)) return OpenNode(device, write, read);
    return OpenSimulated(writePipe, readPipe, write, read);
}

// One descriptor for both pipes: usblp refuses a second.
UsbPipes LinuxUsbDeviceLayer::OpenNode(const std::string& node, bool write, bool read) {
    const int access = write && read ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    const int fd = m_nodes.Open(node, access | O_NONBLOCK);
    if (fd < 0) return {};
    ClearNonBlocking(fd);
    return {write ? fd : -1, read ? fd : -1, -1, true};
}

UsbPipes LinuxUsbDeviceLayer::OpenSimulated(const std::string& writePipe,
                                            const std::string& readPipe, bool write, bool read) {
    UsbPipes pipes;
    pipes.hold = HoldFolder(Parent(write ? writePipe : readPipe));
    if (pipes.hold < 0) return pipes;
    if (write) {
        // Non-blocking, so a FIFO without a reader fails (ENXIO) instead of hanging: the
        // printer is gone.
        pipes.write = ::open(writePipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (pipes.write >= 0) ClearNonBlocking(pipes.write);
    }
    if (read) pipes.read = ::open(readPipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return pipes;
}

void LinuxUsbDeviceLayer::ClosePipes(UsbPipes& pipes) {
    if (pipes.node) {
        m_nodes.Close(pipes.write >= 0 ? pipes.write : pipes.read);
    } else {
        if (pipes.write >= 0) ::close(pipes.write);
        if (pipes.read >= 0) ::close(pipes.read);
    }
    if (pipes.hold >= 0) ::close(pipes.hold);
    pipes = UsbPipes{};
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
    pollfd p[2] = {{fd, POLLIN, 0}, {m_stop.WakeFd(), POLLIN, 0}};
    if (m_stop.Requested()) return ReadOutcome::Failed;
    const int ready = ::poll(p, p[1].fd >= 0 ? 2 : 1, timeoutMilliseconds);
    if (ready == 0) return ReadOutcome::TimedOut;
    if (ready < 0 || (p[0].revents & POLLIN) == 0) return ReadOutcome::Failed;
    const ssize_t n = ::read(fd, buffer, size);
    if (n <= 0) return ReadOutcome::Failed;
    count = n;
    return ReadOutcome::Data;
}

}  // namespace platform
