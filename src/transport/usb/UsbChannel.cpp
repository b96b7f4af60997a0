#include "transport/usb/UsbChannel.h"

#include <cstring>

#include "platform/ProfileStore.h"
#include "platform/UsbDeviceLayer.h"

namespace transport {
namespace {

constexpr std::string_view kHardwareIdPrefix = "usb\\vid_0efd&pid_0097";  // 21 characters
constexpr std::size_t kHardwareIdBuffer = 1024;
constexpr int kAuthenticationAttempts = 5;
constexpr int kWriteAttempts = 3;
constexpr std::size_t kAnswerSize = 512;

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
}

}  // namespace

UsbChannel::UsbChannel(platform::UsbDeviceLayer& devices, const platform::ProfileStore& profile,
                       TransportFiles files, UsbSettings settings)
    : m_devices(devices), m_profile(profile), m_files(std::move(files)), m_settings(settings) {}

UsbChannel::~UsbChannel() {
    ClosePipes();
}

void UsbChannel::Mark(std::string_view key, std::string_view value) const {
    m_profile.WriteString(m_files.smdFile, kDrvMsg, key, value);
}

int UsbChannel::Connect(std::int16_t /*port*/) {
    Present() = FindPrinter(kDevicePathLimit) != 0 ? 1 : 0;
    return Present();
}

std::optional<std::string> UsbChannel::Discover(std::size_t pathLimit) {
    const auto devices = m_devices.ListPrinters();
    if (!devices) return std::nullopt;
    for (const platform::UsbPrinterInterface& device : *devices) {
        const std::string id = Lower(device.hardwareId.substr(0, kHardwareIdBuffer));
        if (id.compare(0, kHardwareIdPrefix.size(), kHardwareIdPrefix) != 0) continue;
        // The first match is the printer, whether or not its path fits.
        if (device.devicePath.size() > pathLimit) return std::nullopt;
        return device.devicePath;
    }
    return std::nullopt;
}

int UsbChannel::FindPrinter(std::size_t pathLimit) {
    const auto path = Discover(pathLimit);
    if (!path || !m_devices.CheckDevice(*path)) return 0;
    m_szWritePipe = *path + "/PIPE00";
    m_szReadPipe = *path + "/PIPE01";
    return Authenticate() ? 1 : 0;
}

int UsbChannel::ProbePrinter() {
    return Discover(kDevicePathLimit) ? 1 : 0;
}

bool UsbChannel::Authenticate() {
    Mark(kStmReadData, "1");
    Present() = 1;
    if (OpenPipes(kWriteSide | kReadSide) == 0) {
        Mark(kStmReadData, "0");
        return false;
    }
    bool accepted = false;
    char answer[kAnswerSize];
    for (int attempt = 0; attempt < kAuthenticationAttempts && !accepted; ++attempt) {
        if (WritePipe(kAuthenticationRequest, kAuthenticationLength, kWriteAttempts) == 0) continue;
        if (ReadPipe(answer, sizeof answer) != 16) continue;
        const std::string_view text(answer, 16);
        if (text.substr(0, 6) == "417730" && text.substr(10, 3) == "QVT") {
            Mark(kIdenRet, "0");
            Mark(kIden, text);
            accepted = true;
        } else if (text == "5281649037261548") {
            Mark(kIdenRet, "0");
            Mark(kIden, " ");
            accepted = true;
        }
    }
    if (!accepted) {
        Mark(kIdenRet, "1");
        Mark(kIden, "");
    }
    ClosePipes();
    Mark(kStmReadData, "0");
    return true;
}

int UsbChannel::OpenPipes(int sides) {
    int result = 0;
    if (sides & kWriteSide) {
        if (m_hWrite >= 0) ClosePipes();
        if (!m_szWritePipe.empty()) m_hWrite = m_devices.OpenWrite(m_szWritePipe);
        result = m_hWrite >= 0 ? 1 : 0;
    }
    if (sides & kReadSide) {
        if (m_hRead >= 0) ClosePipes();
        if (!m_szReadPipe.empty()) m_hRead = m_devices.OpenRead(m_szReadPipe);
        result = m_hRead >= 0 ? 1 : 0;
    }
    return result;
}

int UsbChannel::ClosePipes() {
    m_devices.Close(m_hWrite);
    m_devices.Close(m_hRead);
    m_hWrite = -1;
    m_hRead = -1;
    return 1;
}

int UsbChannel::WritePipe(const char* data, std::size_t length, int attempts) {
    std::size_t written = 0;
    for (; attempts > 0 && written < length; --attempts) {
        const long n = m_devices.Write(m_hWrite, data + written, length - written);
        if (n > 0) written += static_cast<std::size_t>(n);
    }
    if (written != length) Present() = 0;
    return Present();
}

int UsbChannel::ReadPipe(char* buffer, std::size_t size) {
    std::memset(buffer, 0, size);
    if (m_hRead < 0) {
        Present() = 0;
        return 0;
    }
    long count = 0;
    switch (m_devices.Read(m_hRead, buffer, size, m_settings.readTimeoutMilliseconds, count)) {
        case platform::ReadOutcome::Data:
            return static_cast<int>(strnlen(buffer, size));
        case platform::ReadOutcome::TimedOut:
            Present() = 0;
            return 0;
        case platform::ReadOutcome::Failed:
            break;
    }
    return 0;
}

bool UsbChannel::DrainRead() {
    if (OpenPipes(kReadSide) == 0) return false;
    char block[kAnswerSize];
    ReadPipe(block, sizeof block);
    ClosePipes();
    return true;
}

}  // namespace transport
