/*
 * Runs the dialog on a thread of its own. Start launches Run, which calls OnInitDialog and then
 * hands queued events to Dispatch one at a time until the dialog ends or Finish is called. Post
 * may come from any thread and appends under the mutex. Finish and the destructor stop and join
 * the thread.
 */
#include "monitor/DialogRunner.h"

#include <algorithm>

#include "monitor/CMonitorDlg.h"

namespace monitor {

DialogRunner::~DialogRunner() {
    Finish();
}

void DialogRunner::Start() {
    m_thread = std::thread([this] { Run(); });
}

void DialogRunner::Post(const Event& event) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_finish) return;
        const bool pendingTick =
            event.kind == Event::Kind::Timer &&
            std::any_of(m_queue.begin(), m_queue.end(), [&](const Event& queued) {
                return queued.kind == Event::Kind::Timer && queued.id == event.id;
            });
        // A tick for a timer that already has one waiting is dropped, so a slow poll cannot build
        // up a backlog of ticks.
        if (pendingTick) return;
        m_queue.push_back(event);
    }
    m_wake.notify_one();
}

void DialogRunner::Finish() {
    {
        const std::lock_guard lock(m_mutex);
        m_finish = true;
        // Events still queued are thrown away, so Run leaves at its next wake-up without
        // dispatching them.
        m_queue.clear();
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
}

void DialogRunner::Run() {
    m_dialog.OnInitDialog();
    while (!m_dialog.Ended()) {
        Event event;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_finish || !m_queue.empty(); });
            // Once Finish has been called, Run returns without touching the dialog, even mid-run.
            if (m_finish) return;
            event = m_queue.front();
            m_queue.pop_front();
        }
        m_dialog.Dispatch(event);
    }
}

}  // namespace monitor
