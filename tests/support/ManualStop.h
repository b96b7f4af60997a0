// A stop request a test makes by hand, waking whatever waits on it as a signal would.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include "platform/StopRequest.h"

namespace testsupport {

class ManualStop : public platform::StopRequest {
  public:
    ManualStop() {
        if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) m_pipe[0] = m_pipe[1] = -1;
    }
    ~ManualStop() override {
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }
    ManualStop(const ManualStop&) = delete;
    ManualStop& operator=(const ManualStop&) = delete;

    void Request() {
        m_requested = true;
        (void)!::write(m_pipe[1], "s", 1);
    }
    bool Requested() const override { return m_requested; }
    int WakeFd() const override { return m_pipe[0]; }

  private:
    std::atomic<bool> m_requested{false};
    int m_pipe[2];
};

}  // namespace testsupport
