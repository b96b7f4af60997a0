// The window's timers by number (101, 102); each tick goes to the rules as an event.
#pragma once

#include <QTimer>
#include <map>
#include <memory>

#include "monitor/WindowEvents.h"

namespace gui {

class WindowTimers {
  public:
    explicit WindowTimers(monitor::WindowEvents& events);

    // Starting a running timer starts it afresh.
    void Start(int id, int milliseconds);
    void Stop(int id);
    void StopAll();
    bool Running(int id) const;

  private:
    monitor::WindowEvents& events_;
    std::map<int, std::unique_ptr<QTimer>> timers_;
};

}  // namespace gui
