/*
 * Finds the printer among the USB printer interfaces, checks it with an authentication exchange,
 * and carries each command and answer over its write and read pipes. Connect runs Discover, the
 * device check and Authenticate, and sets the reachable flag kept in the attached transport from
 * the outcome; the pipe paths found there serve every later OpenPipes. A short write or a read
 * timeout clears the flag, while a failed read only traces. The authentication outcome is left as
 * IdenRet and Iden in the SMD file's DRVMSG section.
 */
#include "transport/usb/UsbChannel.h"

#include <cerrno>
#include <cstring>

#include "platform/ProfileStore.h"
#include "platform/Trace.h"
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
        // Only ASCII capitals are lowered, which is enough for the all-lowercase prefix it is
        // compared with.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
}

}  // namespace

UsbChannel::UsbChannel(platform::UsbDeviceLayer& devices, const platform::ProfileStore& profile,
                       TransportFiles files, const platform::Trace& trace, UsbSettings settings)
    : m_devices(devices),
      m_profile(profile),
      m_files(std::move(files)),
      m_trace(trace),
      m_settings(settings) {}

UsbChannel::~UsbChannel() {
    ClosePipes();
}

void UsbChannel::Mark(std::string_view key, std::string_view value) const {
    m_profile.WriteString(m_files.smdFile, kDrvMsg, key, value);
}

int UsbChannel::Connect(std::int16_t /*port*/) {
    if (FindPrinter(kDevicePathLimit) != 0) {
        Presence().MarkFound();
    } else {
        Presence().MarkLost();
    }
    return Present();
}

std::optional<std::string> UsbChannel::Discover(std::size_t pathLimit) {
    const auto devices = m_devices.ListPrinters();
    if (!devices) return std::nullopt;
    for (const platform::UsbPrinterInterface& device : *devices) {
        // IDs longer than 1024 characters are cut first; only the prefix must match, so a trailing
        // part such as a revision is accepted.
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
    // No matching interface, a path over the limit or a failed device check reports not found and
    // leaves the pipe paths unchanged.
    if (!path || !m_devices.CheckDevice(*path)) return 0;
    m_szWritePipe = *path + "/PIPE00";
    m_szReadPipe = *path + "/PIPE01";
    // Authenticate returns true whenever the pipes opened, so a printer whose answer was refused
    // still counts as found; only IdenRet records the refusal.
    return Authenticate() ? 1 : 0;
}

int UsbChannel::ProbePrinter() {
    return Discover(kDevicePathLimit) ? 1 : 0;
}

bool UsbChannel::Authenticate() {
    Mark(kStmReadData, "1");
    // The flag is set before any write because WritePipe returns Present(); a cleared flag would
    // make every write report failure.
    Presence().MarkFound();
    if (OpenPipes(kWriteSide | kReadSide) == 0) {
        Mark(kStmReadData, "0");
        return false;
    }
    bool accepted = false;
    char answer[kAnswerSize];
    for (int attempt = 0; attempt < kAuthenticationAttempts && !accepted; ++attempt) {
        if (WritePipe(kAuthenticationRequest, kAuthenticationLength, kWriteAttempts) == 0) continue;
        // Only an answer whose text runs exactly 16 characters up to its first NUL is compared;
        // anything else spends the attempt.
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

// The device is opened once for both pipes: usblp lets one descriptor hold it at a time.
int UsbChannel::OpenPipes(int sides) {
    const bool write = (sides & kWriteSide) != 0;
    const bool read = (sides & kReadSide) != 0;
    // A side still open is closed first, with the other side too, since both come from one open of
    // the device.
    if ((write && m_hWrite >= 0) || (read && m_hRead >= 0)) ClosePipes();
    m_pipes = m_devices.OpenPipes(m_szWritePipe, m_szReadPipe, write && !m_szWritePipe.empty(),
                                  read && !m_szReadPipe.empty());
    const int error = errno;
    m_hWrite = m_pipes.write;
    m_hRead = m_pipes.read;
    int result = 0;
    if (write) result = m_hWrite >= 0 ? 1 : 0;
    if (read) result = m_hRead >= 0 ? 1 : 0;
    if (result == 0) TraceFailure("open-failed", error);
    return result;
}

int UsbChannel::ClosePipes() {
    m_devices.ClosePipes(m_pipes);
    m_hWrite = -1;
    m_hRead = -1;
    return 1;
}

int UsbChannel::WritePipe(const char* data, std::size_t length, int attempts) {
    std::size_t written = 0;
    int error = 0;
    // Partial writes resume where they stopped: 16 bytes written as 10 then 6 take two of the
    // three attempts. A write of 0 bytes spends an attempt and leaves error 0, traced as "nothing
    // written".
    for (; attempts > 0 && written < length; --attempts) {
        const long n = m_devices.Write(m_hWrite, data + written, length - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
        } else {
            error = n < 0 ? errno : 0;
        }
    }
    if (written != length) {
        Presence().MarkLost();
        TraceFailure("write-failed", m_hWrite < 0 ? EBADF : error);
    }
    return Present();
}

int UsbChannel::ReadPipe(char* buffer, std::size_t size) {
    std::memset(buffer, 0, size);
    if (m_hRead < 0) {
        Presence().MarkLost();
        TraceFailure("read-failed", EBADF);
        return 0;
    }
    long count = 0;
    switch (m_devices.Read(m_hRead, buffer, size, m_settings.readTimeoutMilliseconds, count)) {
        case platform::ReadOutcome::Data:
            // The length returned is the text up to its first NUL, not the byte count read.
            return static_cast<int>(strnlen(buffer, size));
        case platform::ReadOutcome::TimedOut:
            Presence().MarkLost();
            if (m_trace.Enabled()) {
                m_trace.Event("timeout", {{"ms", m_settings.readTimeoutMilliseconds}});
            }
            return 0;
        case platform::ReadOutcome::Failed:
            // A failed read only traces: the reachable flag stays as it was, unlike after a
            // timeout.
            TraceFailure("read-failed", errno);
            break;
    }
    return 0;
}

void UsbChannel::TraceFailure(std::string_view event, int error) const {
    if (!m_trace.Enabled()) return;
    // The device is named by the read pipe's path without its last part, i.e. without "/PIPE01".
    m_trace.Event(event, {{"device", m_szReadPipe.substr(0, m_szReadPipe.rfind('/'))},
                          {"error", error ? std::strerror(error) : "nothing written"}});
}

std::string UsbChannel::Describe() const {
    if (m_szWritePipe.empty()) return "the printer (none found on USB)";
    return "the printer on " + m_szWritePipe.substr(0, m_szWritePipe.rfind('/'));
}

bool UsbChannel::DrainRead() {
    // Opens the read side alone, then closes both sides, so pipes an exchange still held open are
    // closed as well.
    if (OpenPipes(kReadSide) == 0) return false;
    char block[kAnswerSize];
    ReadPipe(block, sizeof block);
    ClosePipes();
    return true;
}

}  // namespace transport
