/*
 * Stands in for the desktop notification service: Register exports the slots and claims the name,
 * Notify records each request in shown, and Click emits ActionInvoked on the stored bus.
 */
#include "FakeNotificationServer.h"

#include <QDBusMessage>

namespace guitest {

bool FakeNotificationServer::Register(QDBusConnection bus) {
    // Kept for Click, so Register comes before any Click.
    bus_ = bus;
    return bus.registerObject("/org/freedesktop/Notifications", this,
                              QDBusConnection::ExportAllSlots) &&
           bus.registerService("org.freedesktop.Notifications");
}

uint FakeNotificationServer::Notify(const QString&, uint replaces, const QString&,
                                    const QString& summary, const QString& body,
                                    const QStringList& actions, const QVariantMap&, int) {
    shown.push_back({replaces, summary, body, actions});
    // A replacing request keeps its id; otherwise ids count up from 1, so a new notification never
    // gets 0.
    return replaces ? replaces : ++next_;
}

void FakeNotificationServer::Click(uint id) {
    QDBusMessage signal = QDBusMessage::createSignal(
        "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
    signal << id << QStringLiteral("default");
    bus_.send(signal);
}

}  // namespace guitest
