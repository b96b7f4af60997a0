// Desktop notifications over the session bus. Clicking one goes to the rules as an event.
// Without a session bus or a notification server nothing happens.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>

#include "monitor/WindowEvents.h"

namespace gui {

class NotificationsProxy;

class DesktopNotifier : public QObject {
    Q_OBJECT

  public:
    using Bus = std::function<QDBusConnection()>;

    // The bus is asked for on the first notification: a monitor that never notifies never
    // connects.
    explicit DesktopNotifier(monitor::WindowEvents& events, Bus bus = &QDBusConnection::sessionBus);
    ~DesktopNotifier() override;

    void Notify(const QString& title, const QString& body);

  private:
    NotificationsProxy* Proxy();

    monitor::WindowEvents& events_;
    Bus bus_;
    bool triedBus_ = false;
    std::unique_ptr<NotificationsProxy> proxy_;
    QSet<uint> shown_;  // ids of ours the server still shows
    uint last_ = 0;     // a new notification replaces the last one
};

}  // namespace gui
