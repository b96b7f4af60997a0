// Icon 840 in the notification area. A notification area can come and go while the monitor
// runs (a panel restarts, a tray host starts late): Check() notices, tells the rules, and puts
// the icon back when one appears again.
#pragma once

#include <QSystemTrayIcon>
#include <functional>

#include "monitor/MonitorView.h"
#include "monitor/WindowEvents.h"

namespace gui {

class TrayIcon {
  public:
    using Probe = std::function<bool()>;  // is there a notification area now?

    explicit TrayIcon(monitor::WindowEvents& events,
                      Probe probe = &QSystemTrayIcon::isSystemTrayAvailable);

    void Add(const monitor::TrayState& state);
    void Update(const monitor::TrayState& state);
    void Remove();

    // The answer of the last check.
    bool Available() const { return available_; }
    void Check();

    QSystemTrayIcon& Icon() { return icon_; }

  private:
    void Apply(const monitor::TrayState& state);

    monitor::WindowEvents& events_;
    Probe probe_;
    QSystemTrayIcon icon_;
    monitor::TrayState state_;
    bool applied_ = false;
    bool available_ = false;
    bool wanted_ = false;  // added and not removed
};

}  // namespace gui
