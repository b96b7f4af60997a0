/*
 * Keeps one QTimer per id, made on the first Start for that id and never removed while this object
 * lives. Each timeout posts a Timer event carrying that id. Stop and StopAll only stop timers, so
 * a later Start reuses the same one.
 */
#include "gui/WindowTimers.h"

namespace gui {

WindowTimers::WindowTimers(monitor::WindowEvents& events) : events_(events) {}

void WindowTimers::Start(int id, int milliseconds) {
    std::unique_ptr<QTimer>& timer = timers_[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, id] {
            events_.Post({monitor::Event::Kind::Timer, id});
        });
    }
    timer->start(milliseconds);
}

void WindowTimers::Stop(int id) {
    if (const auto found = timers_.find(id); found != timers_.end()) found->second->stop();
}

void WindowTimers::StopAll() {
    for (auto& [id, timer] : timers_) timer->stop();
}

bool WindowTimers::Running(int id) const {
    const auto found = timers_.find(id);
    return found != timers_.end() && found->second->isActive();
}

}  // namespace gui
