// Runs the window's rules on a thread of their own, as the original ran them in the window's
// message loop: first the initialisation, then each event, strictly one at a time, in the order
// they came. A handler may block on the printer for seconds; the window's face keeps drawing
// meanwhile, and what the user does waits its turn. A timer's tick is not queued twice, as a
// window timer's message is not.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "monitor/WindowEvents.h"

namespace monitor {

class CMonitorDlg;

class DialogRunner : public WindowEvents {
  public:
    explicit DialogRunner(CMonitorDlg& dialog) : m_dialog(dialog) {}
    ~DialogRunner() override;
    DialogRunner(const DialogRunner&) = delete;
    DialogRunner& operator=(const DialogRunner&) = delete;

    // Starts the thread: the initialisation, then the events until the window ends.
    void Start();
    void Post(const Event& event) override;
    // No more events: waits for the handler that runs, if any.
    void Finish();

  private:
    void Run();

    CMonitorDlg& m_dialog;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Event> m_queue;
    bool m_finish = false;
    std::thread m_thread;
};

}  // namespace monitor
