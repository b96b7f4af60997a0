// The four operations an exchange runs on, and the few more the modes need, for one build's
// way of reaching the printer (USB pipes or UDP datagrams).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "transport/PrinterPresence.h"

namespace transport {

class Channel {
  public:
    virtual ~Channel() = default;

    // The transport the channel reports the printer's presence to.
    void Attach(PrinterPresence& presence) { m_presence = &presence; }

    // Finds or prepares the printer; returns the new reachable flag.
    virtual int Connect(std::int16_t port) = 0;
    // Whether the printer is there, without talking to it or changing the reachable flag
    // (the USB build's probe; a network printer counts as there while it is reachable).
    virtual int ProbePrinter() = 0;

    // Opens the channel for writing and reading; 0 when that fails.
    virtual int OpenChannel() = 0;
    // Writes data with at most attempts tries; 1 when all of it went out.
    virtual int WriteChannel(const char* data, std::size_t length, int attempts) = 0;
    // Reads one answer into buffer (zeroed first); its text length, 0 when nothing came.
    virtual int ReadChannel(char* buffer, std::size_t size) = 0;
    virtual void CloseChannel() = 0;

    // The extra read after an answer record the query does not recognise: one block into a
    // buffer of its own, discarded. False when the decoding of the answer must end.
    virtual bool DrainRead() = 0;

    // Process end.
    virtual void Shutdown() = 0;

    // The printer as a person would name it in a message: "the printer at 10.0.0.5 (UDP port
    // 9101)", "the printer on /dev/usb/lp0", "the printer (none found on USB)".
    virtual std::string Describe() const = 0;

  protected:
    PrinterPresence& Presence() { return *m_presence; }
    // The flag as the channel operations return it: 1 or 0.
    int Present() { return m_presence->IsPresent() ? 1 : 0; }

  private:
    PrinterPresence* m_presence = nullptr;
};

}  // namespace transport
