// A stop request given to the classes that wait ends their waits at once, long before their
// time-outs: a read on a silent USB device, a plain sleep.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/Sleeper.h"
#include "platform/UniqueFd.h"
#include "platform/UsbDeviceLayer.h"
#include "support/ManualStop.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

// Requests the stop from another thread after a moment, as a signal would arrive.
class StopLater {
  public:
    explicit StopLater(testsupport::ManualStop& stop)
        : m_thread([&stop] {
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
              stop.Request();
          }) {}
    ~StopLater() { m_thread.join(); }

  private:
    std::thread m_thread;
};

TEST(StopRequest, EndsTheWaitOfADeviceRead) {
    testsupport::TempDir dir;
    const std::string pipe = dir / "PIPE01";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const platform::UniqueFd printerSide(::open(pipe.c_str(), O_RDWR | O_NONBLOCK));
    const platform::UniqueFd fd(::open(pipe.c_str(), O_RDONLY | O_NONBLOCK));
    testsupport::ManualStop stop;
    platform::LinuxUsbDeviceLayer layer(dir.path(), stop);
    const auto start = Clock::now();
    const StopLater later(stop);
    char buffer[16];
    long count = -1;
    EXPECT_EQ(layer.Read(fd.get(), buffer, sizeof buffer, 10000, count),
              platform::ReadOutcome::Failed);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    // Once requested, no wait even begins.
    EXPECT_EQ(layer.Read(fd.get(), buffer, sizeof buffer, 10000, count),
              platform::ReadOutcome::Failed);
}

TEST(StopRequest, EndsASleep) {
    testsupport::ManualStop stop;
    platform::RealSleeper sleeper(stop);
    const auto start = Clock::now();
    {
        const StopLater later(stop);
        sleeper.SleepMilliseconds(10000);
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
