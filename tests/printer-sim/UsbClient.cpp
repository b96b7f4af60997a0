/*
 * Gives a test the monitor's end of the simulated USB device: commands go into the FIFO PIPE00 and
 * answers come out of PIPE01. Both ends open non-blocking, so the device must already be reading
 * PIPE00 or the write end fails to open.
 */
#include "UsbClient.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace simtest {

UsbClient::UsbClient(const std::string& folder)
    : m_commands(::open((folder + "/PIPE00").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)),
      m_answers(::open((folder + "/PIPE01").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}

UsbClient::~UsbClient() {
    if (m_commands >= 0) ::close(m_commands);
    if (m_answers >= 0) ::close(m_answers);
}

void UsbClient::Send(std::string_view bytes) {
    [[maybe_unused]] const ssize_t written = ::write(m_commands, bytes.data(), bytes.size());
}

std::optional<std::string> UsbClient::Read(std::chrono::milliseconds bound) {
    pollfd waiting{m_answers, POLLIN, 0};
    // A timeout (0) and a poll error (-1) both give nothing. The millisecond bound is narrowed to
    // int for poll.
    if (::poll(&waiting, 1, static_cast<int>(bound.count())) <= 0) return std::nullopt;
    std::string bytes(512, '\0');
    const ssize_t size = ::read(m_answers, bytes.data(), bytes.size());
    if (size < 0) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(size));
    return bytes;
}

}  // namespace simtest
