/*
 * Sends desktop notifications through a bus proxy made on first use, and turns a click on one of
 * ours into a NotificationClicked event. Notify passes the last id the server returned so the new
 * notification replaces it, and records the new id once the asynchronous reply arrives. The closed
 * signal removes ids from shown_, so clicks on notifications that are gone or not ours post
 * nothing.
 */
#include "gui/DesktopNotifier.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "gui/NotificationsProxy.h"

namespace gui {

DesktopNotifier::DesktopNotifier(monitor::WindowEvents& events, Bus bus)
    : events_(events), bus_(std::move(bus)) {}

DesktopNotifier::~DesktopNotifier() = default;

NotificationsProxy* DesktopNotifier::Proxy() {
    // Only the first call asks for the bus; after a failed attempt proxy_ stays null and later
    // calls return null without retrying.
    if (triedBus_) return proxy_.get();
    triedBus_ = true;
    const QDBusConnection bus = bus_();
    if (!bus.isConnected()) return nullptr;
    proxy_ = std::make_unique<NotificationsProxy>(bus);
    connect(proxy_.get(), &NotificationsProxy::ActionInvoked, this,
            [this](uint id, const QString&) {
                if (shown_.contains(id)) events_.Post({monitor::Event::Kind::NotificationClicked});
            });
    connect(proxy_.get(), &NotificationsProxy::NotificationClosed, this,
            [this](uint id, uint) { shown_.remove(id); });
    return proxy_.get();
}

void DesktopNotifier::Notify(const QString& title, const QString& body) {
    NotificationsProxy* proxy = Proxy();
    if (!proxy) return;
    auto* watcher = new QDBusPendingCallWatcher(proxy->Notify(last_, title, body), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                const QDBusPendingReply<uint> reply = *call;
                if (!reply.isError()) {
                    // The reply is asynchronous, so a Notify issued before it lands still passes
                    // the older last_ as the id to replace.
                    last_ = reply.value();
                    shown_.insert(last_);
                }
                call->deleteLater();
            });
}

}  // namespace gui
