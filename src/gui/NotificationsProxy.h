// The desktop's notification server (org.freedesktop.Notifications) as seen over D-Bus; its
// signals connect like any typed Qt signal.
#pragma once

#include <QDBusAbstractInterface>
#include <QDBusPendingCall>
#include <QString>

namespace gui {

class NotificationsProxy : public QDBusAbstractInterface {
    Q_OBJECT

  public:
    NotificationsProxy(const QDBusConnection& bus, QObject* parent = nullptr);

    // Shows a notification with one default action; the reply carries its id.
    QDBusPendingCall Notify(uint replaces, const QString& summary, const QString& body);

  signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);
};

}  // namespace gui
