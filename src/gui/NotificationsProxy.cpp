/*
 * Sends desktop notifications over D-Bus. The constructor binds the proxy to the notification
 * server's fixed service name and object path on the given bus, and Notify returns an asynchronous
 * call whose reply carries the notification's id.
 */
#include "gui/NotificationsProxy.h"

#include <QStringList>
#include <QVariantMap>

namespace gui {

NotificationsProxy::NotificationsProxy(const QDBusConnection& bus, QObject* parent)
    : QDBusAbstractInterface(QStringLiteral("org.freedesktop.Notifications"),
                             QStringLiteral("/org/freedesktop/Notifications"),
                             "org.freedesktop.Notifications", bus, parent) {}

QDBusPendingCall NotificationsProxy::Notify(uint replaces, const QString& summary,
                                            const QString& body) {
    // Actions come as key and label pairs; the key "default" is the one ActionInvoked reports when
    // the notification itself is clicked.
    const QStringList actions{QStringLiteral("default"), QStringLiteral("打开")};
    // Minus one leaves the expiry to the server.
    const int serverDefaultTimeout = -1;
    return asyncCall(QStringLiteral("Notify"), QStringLiteral("KMX4410RS"), replaces,
                     QStringLiteral("printer"), summary, body, actions, QVariantMap(),
                     serverDefaultTimeout);
}

}  // namespace gui
