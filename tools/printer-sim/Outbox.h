// Answers waiting to go out: delayed ones wait for their time, and the blocks of one USB
// answer go one at a time, each after the monitor has read the one before.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace printersim {

using Clock = std::chrono::steady_clock;

struct Delivery {
    Clock::time_point due;
    bool usb = false;
    sockaddr_in peer{};  // UDP only
    std::vector<std::string> blocks;
    // The printer dies once these blocks are out (or at the due time, without blocks).
    bool dieAfter = false;
};

// Where deliveries are written to.
struct Channels {
    std::function<void(const sockaddr_in&, std::string_view)> sendUdp;
    // False when the pipe is full and the write should be tried again later.
    std::function<bool(std::string_view)> writeUsb;
    // True when the monitor has read everything written so far.
    std::function<bool()> usbDrained;
    // Ends the simulator at once, as a crash would (never returns in the program).
    std::function<void()> die;
};

class Outbox {
  public:
    // How often the USB pipe is checked, and how long a block waits at most to be read.
    static constexpr std::chrono::milliseconds kUsbTick{2};
    static constexpr std::chrono::milliseconds kUsbBound{2000};

    explicit Outbox(Channels channels) : m_channels(std::move(channels)) {}

    // Silent deliveries (no blocks) are dropped, unless the printer dies with them.
    void Add(Delivery delivery);

    // Writes whatever may go out at `now`.
    void Flush(Clock::time_point now);

    // How long the caller may sleep before the next Flush; nothing means until new input.
    std::optional<std::chrono::milliseconds> Wait(Clock::time_point now) const;

    bool Idle() const { return m_pending.empty() && !m_usb; }

  private:
    void AdvanceUsb(Clock::time_point now);

    Channels m_channels;
    std::vector<Delivery> m_pending;  // by due time, then by arrival
    std::optional<Delivery> m_usb;    // the USB answer being written
    std::size_t m_usbNext = 0;
    Clock::time_point m_usbLast{};
};

}  // namespace printersim
