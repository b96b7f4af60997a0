/*
 * Reaches the printer with one UDP datagram per command and one per answer, opening the socket
 * lazily on the first send or receive that finds none ready. The reachable flag lives in the
 * attached transport: Connect sets it without traffic, and a failed socket open, an unsent command
 * or an empty or failed receive clears it, after which sends and receives do nothing until
 * something marks the printer found again. m_bSocketReady and m_hSocket together say whether a
 * socket is open, and CloseSocket resets both.
 */
#include "transport/udp/UdpChannel.h"

#include <cerrno>
#include <cstring>

#include "platform/ProfileStore.h"
#include "platform/SocketLayer.h"
#include "platform/Trace.h"

namespace transport {

UdpChannel::UdpChannel(platform::SocketLayer& sockets, const platform::ProfileStore& profile,
                       TransportFiles files, const platform::Trace& trace, UdpSettings settings)
    : m_sockets(sockets),
      m_profile(profile),
      m_files(std::move(files)),
      m_trace(trace),
      m_settings(settings) {}

UdpChannel::~UdpChannel() {
    CloseSocket();
}

// No network traffic: the printer counts as reachable until an exchange fails. A socket
// still open is closed, so reconnecting on every poll cannot pile up descriptors.
int UdpChannel::Connect(std::int16_t /*port*/) {
    CloseSocket();
    m_bSocketReady = 0;
    Presence().MarkFound();
    return 1;
}

int UdpChannel::OpenSocket() {
    m_hSocket = m_sockets.Open();
    if (m_hSocket < 0) {
        TraceFailure("socket-failed", errno);
        Presence().MarkLost();
        m_bSocketReady = 0;
        return 0;
    }
    if (!m_sockets.BindAny(m_hSocket)) {
        TraceFailure("socket-failed", errno);
        Presence().MarkLost();
        m_sockets.Close(m_hSocket);
        m_hSocket = -1;
        m_bSocketReady = 0;
        return 0;
    }
    // Time-outs first, so no later failure can leave a socket that blocks for ever.
    m_sockets.SetTimeouts(m_hSocket, m_settings.timeoutMilliseconds);
    Presence().MarkFound();
    m_bSocketReady = 1;
    // The socket stays open and ready here, but the flag is cleared and 0 returned, so later sends
    // are skipped until presence is restored.
    if (m_files.winIni.empty()) {  // the Windows folder is unknown
        Presence().MarkLost();
        return 0;
    }
    m_profile.WriteString(m_files.winIni, kDrvStmPrinter, kPrinterConnect, "1");
    return Present();
}

void UdpChannel::CloseSocket() {
    // Nothing is open: a second close, such as the destructor's after Shutdown, does nothing.
    if (m_bSocketReady == 0 && m_hSocket < 0) return;
    if (m_hSocket >= 0) m_sockets.Close(m_hSocket);
    m_hSocket = -1;
    m_bSocketReady = 0;
}

int UdpChannel::SendDatagram(const char* data, std::size_t length, int attempts) {
    // The address is read again for every send, so a change the driver makes applies to the next
    // command; a missing key gives kDefaultPrinterAddress.
    const std::string address = m_profile.ReadString(
        m_files.winIni, kDrvStmPrinter, kPrintPortInUse, kDefaultPrinterAddress, kAddressBuffer);
    m_profile.WriteString(m_files.smdFile, kDrvMsg, kStmReadData, "1");
    std::size_t sent = 0;
    bool remaining = true;
    int error = 0;
    for (; attempts > 0 && remaining; --attempts) {
        // A skipped attempt is still spent: with the flag cleared, all three attempts pass here,
        // nothing is sent, and no failure is traced because no errno was taken.
        if (Present() == 0) continue;
        if (m_bSocketReady == 0 && OpenSocket() == 0) continue;
        if (m_sockets.SendTo(m_hSocket, data, length, address, m_settings.printerPort)) {
            remaining = false;
            sent = length;
        } else {
            error = errno;
        }
    }
    if (sent != length) {
        if (error != 0) TraceFailure("write-failed", error, address);
        Presence().MarkLost();
    }
    return Present();
}

int UdpChannel::SendText(const char* text, int attempts) {
    if (Present() == 0) return 0;
    return SendDatagram(text, std::strlen(text), attempts);
}

int UdpChannel::ReceiveDatagram(char* buffer, std::size_t size) {
    std::memset(buffer, 0, size);
    int result = 0;
    if (Present() != 0) {
        if (m_bSocketReady == 0 && OpenSocket() == 0) return 0;
        const long received = m_sockets.ReceiveFrom(m_hSocket, buffer, size);
        // errno is taken at once, before tracing can change it.
        const int error = errno;
        // The answer is text: it ends at its first NUL or at the end of the buffer.
        if (received > 0) result = static_cast<int>(strnlen(buffer, size));
        if (received < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
            if (m_trace.Enabled()) m_trace.Event("timeout", {{"ms", m_settings.timeoutMilliseconds}});
        } else if (received < 0) {
            TraceFailure("read-failed", error);
        }
    }
    // A timeout, an error or a datagram whose first byte is NUL all give 0, mark the printer lost
    // and close the socket, so a later exchange starts from a new socket.
    if (result == 0) {
        Presence().MarkLost();
        CloseSocket();
    }
    return result;
}

void UdpChannel::TraceFailure(std::string_view event, int error, std::string_view address) const {
    if (!m_trace.Enabled()) return;
    if (address.empty()) {
        m_trace.Event(event, {{"error", std::strerror(error)}});
    } else {
        m_trace.Event(event, {{"address", address}, {"error", std::strerror(error)}});
    }
}

std::string UdpChannel::Describe() const {
    if (m_files.winIni.empty()) return "the printer (its address is unknown: no win.ini)";
    const std::string address = m_profile.ReadString(
        m_files.winIni, kDrvStmPrinter, kPrintPortInUse, kDefaultPrinterAddress, kAddressBuffer);
    return "the printer at " + address + " (UDP port " + std::to_string(m_settings.printerPort) +
           ")";
}

bool UdpChannel::DrainRead() {
    char block[512];
    // The drained block's length is ignored and decoding always goes on; an empty read still marks
    // the printer lost.
    ReceiveDatagram(block, sizeof block);
    return true;
}

}  // namespace transport
