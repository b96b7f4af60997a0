/*
 * Runs gui::WindowRun::Run with a WindowSession whose begin hook starts rule code on a thread of
 * its own and whose end hook joins it. The tests check that begin and end each run once and in
 * order around the event loop. They also check that the loop keeps serving a readable stop
 * descriptor without posting Stop twice, and that a session with no events sink returns 1 and
 * calls neither hook.
 */
#include "gui/WindowRun.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QLabel>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "RecordingEvents.h"

namespace {

using Kind = monitor::Event::Kind;
using namespace std::chrono_literals;

// The first entry is the tray probe, which always answers no, so these runs need no system tray;
// the second supplies the bus connection.
gui::QtMonitorView::Options NoTrayNoBus() {
    return {[] { return false; }, [] { return QDBusConnection(QString()); }};
}

// Rules on a thread of their own, as the monitors run them.
class Rules {
  public:
    // body is called on the thread Begin starts, with the view that Run hands to the begin hook.
    explicit Rules(std::function<void(monitor::MonitorView&)> body) : body_(std::move(body)) {}
    void Begin(monitor::MonitorView& view) {
        steps.push_back("begin");
        // The lambda holds view by reference, so the view must outlive the thread; End joins it
        // before Run returns.
        thread_ = std::thread([this, &view] { body_(view); });
    }
    void End() {
        steps.push_back("end");
        // join blocks until body returns, so any calls body makes after EndDialog have happened
        // before Run returns.
        thread_.join();
    }
    // stopFd defaults to -1 for tests that pass no stop descriptor.
    monitor::WindowSession Session(monitor::WindowEvents& events, int stopFd = -1) {
        monitor::WindowSession session;
        session.build = transport::Build::Usb;
        session.events = &events;
        session.stopFd = stopFd;
        // Recording "begin" and "end" into steps lets tests check that each hook ran once and in
        // order.
        session.begin = [this](monitor::MonitorView& view) { Begin(view); };
        session.end = [this] { End(); };
        return session;
    }
    std::vector<std::string> steps;

  private:
    std::function<void(monitor::MonitorView&)> body_;
    std::thread thread_;
};

TEST(WindowRun, BeginLoopUntilEndDialogThenEnd) {
    guitest::RecordingEvents events;
    // Atomic because it is written on the rules thread and read on the test thread after the join.
    std::atomic<bool> late = false;
    Rules rules([&](monitor::MonitorView& view) {
        view.SetTexts({"卡纸", "", "", ""});
        view.ShowNormal();
        // The wait below ends only once the loop has delivered a Timer event to the sink, which
        // shows the loop is running while the rules thread works.
        view.StartTimer(101, 5);
        while (!events.Has(Kind::Timer)) std::this_thread::sleep_for(1ms);
        view.EndDialog();
        // A handler may still finish after the end: its calls are dropped.
        std::this_thread::sleep_for(20ms);
        // This call comes after EndDialog and must be dropped; setting late afterwards proves body
        // ran to its end before Run returned.
        view.ShowNormal();
        late = true;
    });
    const monitor::WindowSession session = rules.Session(events);
    EXPECT_EQ(gui::WindowRun::Run(session, NoTrayNoBus()), 0);
    EXPECT_TRUE(late);
    EXPECT_EQ(rules.steps, std::vector<std::string>({"begin", "end"}));
}

TEST(WindowRun, StopDescriptorPostsStopOnce) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The byte is never read, so the descriptor stays readable for the whole loop; a single Stop
    // event then shows Run posts Stop once, not on every readiness.
    ASSERT_EQ(::write(pipeFds[1], "x", 1), 1);  // stays readable
    guitest::RecordingEvents events;
    Rules rules([&](monitor::MonitorView& view) {
        while (!events.Has(Kind::Stop)) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(50ms);  // the loop keeps running meanwhile
        view.EndDialog();
    });
    const monitor::WindowSession session = rules.Session(events, pipeFds[0]);
    EXPECT_EQ(gui::WindowRun::Run(session, NoTrayNoBus()), 0);
    int stops = 0;
    for (const monitor::Event& e : events.Take()) stops += e.kind == Kind::Stop;
    EXPECT_EQ(stops, 1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

TEST(WindowRun, IncompleteSessionRunsNothing) {
    guitest::RecordingEvents events;
    Rules rules([](monitor::MonitorView&) {});
    monitor::WindowSession session = rules.Session(events);
    // Removing the events sink makes the session incomplete: Run must return 1 without calling
    // begin or end.
    session.events = nullptr;
    EXPECT_EQ(gui::WindowRun::Run(session, NoTrayNoBus()), 1);
    EXPECT_TRUE(rules.steps.empty());
}

}  // namespace
