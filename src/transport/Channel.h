// The four operations an exchange runs on, and the few more the modes need, for one build's
// way of reaching the printer (USB pipes or UDP datagrams).
#pragma once

#include <cstddef>
#include <cstdint>

namespace transport {

class Channel {
  public:
    virtual ~Channel() = default;

    // The transport lends the channel its reachable flag, which the channel operations set
    // and clear.
    void Attach(int& present) { m_present = &present; }

    // Finds or prepares the printer; returns the new reachable flag.
    virtual int Connect(std::int16_t port) = 0;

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

  protected:
    int& Present() { return *m_present; }

  private:
    int* m_present = nullptr;
};

}  // namespace transport
