// The rules' side of the events in the tests: records what the face posts, from any thread.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <mutex>
#include <utility>
#include <vector>

#include "monitor/WindowEvents.h"

namespace guitest {

class RecordingEvents : public monitor::WindowEvents {
  public:
    void Post(const monitor::Event& event) override {
        const std::lock_guard lock(mutex_);
        events_.push_back(event);
    }

    std::vector<monitor::Event> Take() {
        const std::lock_guard lock(mutex_);
        return std::exchange(events_, {});
    }

    // Whether one of this kind has come; from any thread.
    bool Has(monitor::Event::Kind kind) {
        const std::lock_guard lock(mutex_);
        for (const monitor::Event& e : events_) {
            if (e.kind == kind) return true;
        }
        return false;
    }

    // Runs the GUI thread's events until one of this kind has come (kept) or time is up.
    bool WaitFor(monitor::Event::Kind kind, int milliseconds = 5000) {
        const QDeadlineTimer deadline(milliseconds);
        while (!Has(kind)) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

  private:
    std::mutex mutex_;
    std::vector<monitor::Event> events_;
};

}  // namespace guitest
