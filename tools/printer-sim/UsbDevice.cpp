/*
 * Sets up the simulated USB device in a folder: it checks the folder holds only the device's own
 * files, writes hardware_id and creates both FIFOs, opening each read-write and non-blocking; a
 * failed setup or the destructor removes them and the folder. ReadCommand reads PIPE00, Write puts
 * one block into PIPE01, Drained asks how much is still unread there, and FitToPipe cuts answers
 * into PIPE_BUF pieces so each write is atomic.
 */
#include "printer-sim/UsbDevice.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace printersim {
namespace {

// The names CheckFolder tolerates and Prepare and Remove unlink.
constexpr std::array<const char*, 3> kFiles{"hardware_id", "PIPE00", "PIPE01"};

[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// An existing folder is only taken over when nothing of anyone else's is in it.
void CheckFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::none_of(kFiles.begin(), kFiles.end(),
                         [&](const char* own) { return name == own; })) {
            throw std::runtime_error(folder + " holds " + name + "; give an empty or new folder");
        }
    }
}

FileDescriptor OpenFifo(const std::string& path) {
    // mkfifo fails if the name exists, which is why Prepare unlinks the files first.
    if (::mkfifo(path.c_str(), 0666) != 0) ThrowErrno("mkfifo " + path);
    // Read-write keeps a reader and a writer alive, so the monitor's non-blocking open
    // succeeds and never meets end-of-file.
    FileDescriptor fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) ThrowErrno("open " + path);
    return fd;
}

void WriteHardwareId(const std::string& path, const std::string& hardwareId) {
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.valid()) ThrowErrno("open " + path);
    const std::string line = hardwareId + "\n";
    if (::write(fd.get(), line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        ThrowErrno("write " + path);
    }
}

}  // namespace

UsbDevice::UsbDevice(std::string folder, const std::string& hardwareId)
    : m_folder(std::move(folder)) {
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    if (error) throw std::system_error(error, "create " + m_folder);
    // Runs before Prepare, so a folder with foreign files is refused before anything in it is
    // unlinked.
    CheckFolder(m_folder);
    try {
        Prepare(hardwareId);
    } catch (...) {
        // A throwing constructor gets no destructor call, so Remove undoes whatever Prepare got to
        // here.
        Remove();
        throw;
    }
}

UsbDevice::~UsbDevice() {
    Remove();
}

void UsbDevice::Prepare(const std::string& hardwareId) {
    for (const char* name : kFiles) ::unlink(Path(name).c_str());  // left by a killed run
    WriteHardwareId(Path("hardware_id"), hardwareId);
    m_commands = OpenFifo(Path("PIPE00"));
    m_answers = OpenFifo(Path("PIPE01"));
}

void UsbDevice::Remove() noexcept {
    m_commands = FileDescriptor();
    m_answers = FileDescriptor();
    // rmdir fails, without error, while anything else is in the folder.
    for (const char* name : kFiles) ::unlink(Path(name).c_str());
    ::rmdir(m_folder.c_str());
}

std::optional<std::string> UsbDevice::ReadCommand() {
    std::string bytes(65536, '\0');
    const ssize_t size = ::read(m_commands.get(), bytes.data(), bytes.size());
    // Zero bytes or a failed non-blocking read with nothing waiting both mean no command.
    if (size <= 0) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(size));
    return bytes;
}

bool UsbDevice::Write(std::string_view block) {
    if (block.empty()) return true;  // an empty write would be invisible to the reader
    return ::write(m_answers.get(), block.data(), block.size()) ==
           static_cast<ssize_t>(block.size());
}

bool UsbDevice::Drained() const {
    int unread = 0;
    // FIONREAD gives the bytes still in the FIFO; an ioctl failure counts as not drained.
    return ::ioctl(m_answers.get(), FIONREAD, &unread) == 0 && unread == 0;
}

std::vector<std::string> UsbDevice::FitToPipe(const std::vector<std::string>& blocks) {
    std::vector<std::string> pieces;
    for (const std::string& block : blocks) {
        // Empty blocks pass through as empty pieces, since the loop below adds nothing for them.
        if (block.empty()) pieces.push_back(block);
        // With PIPE_BUF at 4096, a 10000-byte block gives pieces of 4096, 4096 and 1808 bytes.
        for (std::size_t at = 0; at < block.size(); at += PIPE_BUF) {
            pieces.push_back(block.substr(at, PIPE_BUF));
        }
    }
    return pieces;
}

}  // namespace printersim
