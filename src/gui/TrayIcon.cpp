#include "gui/TrayIcon.h"

#include "gui/DisplayText.h"
#include "gui/Resources.h"

namespace gui {
namespace {

int TrayMouse(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::DoubleClick:
            return monitor::Event::kTrayDoubleClick;
        case QSystemTrayIcon::Context:
            return monitor::Event::kTrayRightClick;
        default:
            return monitor::Event::kTrayOther;
    }
}

}  // namespace

TrayIcon::TrayIcon(monitor::WindowEvents& events, Probe probe)
    : events_(events), probe_(std::move(probe)), available_(probe_()) {
    // No context menu of its own: the rules answer a right click by opening menu 841.
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         events_.Post({monitor::Event::Kind::TrayMouse, TrayMouse(reason)});
                     });
}

void TrayIcon::Apply(const monitor::TrayState& state) {
    // A new icon makes the tray host draw it again: only on a change.
    if (applied_ && state == state_) return;
    if (!applied_ || state.mark != state_.mark) icon_.setIcon(Resources::Tray(state.mark));
    if (!applied_ || state.tip != state_.tip) icon_.setToolTip(DisplayText(state.tip));
    applied_ = true;
    state_ = state;
}

void TrayIcon::Add(const monitor::TrayState& state) {
    Apply(state);
    wanted_ = true;
    icon_.show();
}

void TrayIcon::Update(const monitor::TrayState& state) {
    Apply(state);
}

void TrayIcon::Remove() {
    wanted_ = false;
    icon_.hide();
}

void TrayIcon::Check() {
    const bool now = probe_();
    if (now == available_) return;
    available_ = now;
    events_.Post({monitor::Event::Kind::TrayPresence, now ? 1 : 0});
    if (now && wanted_) {
        // An icon shown while there was no tray host was never embedded: embed it afresh.
        icon_.hide();
        icon_.show();
    }
}

}  // namespace gui
