// The USB build's channel. Device discovery and the pipes are not built in yet: the printer
// is never found, so the USB build behaves as with no printer attached.
#pragma once

#include "transport/Channel.h"
#include "transport/TransportKeys.h"

namespace platform {
class ProfileStore;
}

namespace transport {

class UsbChannel : public Channel {
public:
    UsbChannel(const platform::ProfileStore& profile, TransportFiles files)
        : m_profile(profile), m_files(std::move(files)) {}

    int Connect(std::int16_t) override { return Present() = 0; }
    int OpenChannel() override { return 0; }
    int WriteChannel(const char*, std::size_t, int) override { return Present() = 0; }
    int ReadChannel(char*, std::size_t) override { return 0; }
    void CloseChannel() override {}
    bool DrainRead() override { return false; }
    void Shutdown() override {}

private:
    [[maybe_unused]] const platform::ProfileStore& m_profile;
    TransportFiles m_files;
};

}  // namespace transport
