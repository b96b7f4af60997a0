/*
 * Tests the view that the rules call. Calls from another thread must return without the GUI thread
 * and be applied later, in order. Calls after EndDialog must be dropped. Geometry and the window's
 * position must follow the real frame. Changing topmost must neither move, show nor hide the
 * window. Timers must tick, stop and restart, and tray presence must follow the tray callback and
 * be posted as events. Each test builds its own view, with RecordingEvents catching what it posts.
 */
#include "gui/QtMonitorView.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <future>

#include "GuiTestSupport.h"
#include "RecordingEvents.h"

namespace {

using Kind = monitor::Event::Kind;

// The first callback reports no notification area and the second gives a bus connection by an
// empty name, so no tray or desktop bus is used.
gui::QtMonitorView::Options NoTrayNoBus() {
    return {[] { return false; }, [] { return QDBusConnection(QString()); }};
}

QString Title(gui::QtMonitorView& view) {
    return static_cast<QLabel*>(view.Dialog().Control(1402))->text();
}

// Runs the calls on a thread of their own while the GUI thread takes no events: every call
// must return without the toolkit.
bool OnRulesThread(const std::function<void()>& calls) {
    // The calls run on a new thread while this, the GUI thread, blocks in wait_for; the result
    // tells whether they finished within 10 seconds.
    auto done = std::async(std::launch::async, calls);
    return done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

TEST(View, CallsFromAnotherThreadReturnAtOnceAndApplyInOrder) {
    guitest::RecordingEvents events;
    gui::QtMonitorView view(transport::Build::Usb, events, NoTrayNoBus());
    ASSERT_TRUE(OnRulesThread([&view] {
        // The last round, i = 200, decides the final state: title "200", then hidden, then shown
        // by the ShowNormal after the loop at (10 + 200, 20 + 200) = (210, 220). Its buttons are
        // on, off (200 % 3 ≠ 0), on (200 % 5 == 0) and on (200 % 7 ≠ 0).
        for (int i = 1; i <= 200; ++i) {
            view.SetTexts({std::to_string(i), "", "", ""});
            view.SetButtons({i % 2 == 0, i % 3 == 0, i % 5 == 0, i % 7 != 0});
            if (i % 2) {
                view.ShowNormal();
            } else {
                view.Hide();
            }
            view.Move(10 + i, 20 + i);
            (void)view.Geometry();
            (void)view.IsMinimized();
            (void)view.TrayAvailable();
        }
        view.ShowNormal();
    }));
    EXPECT_NE(Title(view), "200");  // nothing applied while the GUI thread was away

    ASSERT_TRUE(
        guitest::WaitUntil([&] { return view.Dialog().isVisible() && Title(view) == "200"; }));
    EXPECT_EQ(view.Dialog().pos(), QPoint(210, 220));
    const auto shown = [&view](int id) { return !view.Dialog().Control(id)->isHidden(); };
    EXPECT_TRUE(shown(1424));   // 200 is even
    EXPECT_FALSE(shown(1425));  // not a multiple of 3
    EXPECT_TRUE(shown(1426));
    EXPECT_TRUE(shown(1427));
}

TEST(View, CommandsAfterEndDialogAreDropped) {
    guitest::RecordingEvents events;
    gui::QtMonitorView view(transport::Build::Network, events, NoTrayNoBus());
    ASSERT_TRUE(OnRulesThread([&view] {
        view.SetTexts({"before", "", "", ""});
        // Timer 101 starts before EndDialog; the title "after" and the ShowNormal come after it
        // and must never take effect.
        view.StartTimer(101, 10);
        view.EndDialog();
        view.SetTexts({"after", "", "", ""});
        view.ShowNormal();
    }));
    // Exec is expected to return true once it reaches the queued EndDialog.
    EXPECT_TRUE(view.Exec());
    view.Close();
    // After Close, calls from the thread are expected to have no effect either.
    ASSERT_TRUE(OnRulesThread([&view] {
        view.ShowNormal();
        view.StartTimer(102, 10);
    }));
    QTest::qWait(50);
    EXPECT_EQ(Title(view), "before");
    EXPECT_FALSE(view.Dialog().isVisible());
    EXPECT_FALSE(view.Timers().Running(101));
    EXPECT_FALSE(view.Timers().Running(102));
    // Not even timer 101, started with a 10 ms interval, may have posted a tick during the 50 ms
    // wait.
    EXPECT_TRUE(events.Take().empty());
}

TEST(View, GeometryFollowsTheWindow) {
    guitest::RecordingEvents events;
    gui::QtMonitorView view(transport::Build::Usb, events, NoTrayNoBus());
    const QRect area = view.Dialog().screen()->availableGeometry();
    monitor::ScreenGeometry g = view.Geometry();
    EXPECT_EQ(g.workArea.left, area.left());
    // ScreenGeometry's right and bottom are one past the last pixel (left + width), unlike
    // QRect::right, which is the last pixel itself.
    EXPECT_EQ(g.workArea.right, area.left() + area.width());
    EXPECT_EQ(g.workArea.bottom, area.top() + area.height());
    EXPECT_EQ(g.frameWidth, view.Dialog().width());  // no frame known before the first show

    // After a real show, Geometry must report the frame geometry's size rather than the dialog's
    // width.
    view.ShowMinimized();
    ASSERT_TRUE(guitest::WaitUntil([&] { return view.IsMinimized(); }));
    view.ShowNormal();
    ASSERT_TRUE(
        guitest::WaitUntil([&] { return !view.IsMinimized() && view.Dialog().isVisible(); }));
    g = view.Geometry();
    EXPECT_EQ(g.frameWidth, view.Dialog().frameGeometry().width());
    EXPECT_EQ(g.frameHeight, view.Dialog().frameGeometry().height());
}

TEST(View, BottomRightKeptWhenTheFrameBecomesKnown) {
    guitest::RecordingEvents events;
    gui::QtMonitorView view(transport::Build::Usb, events, NoTrayNoBus());
    const monitor::ScreenGeometry g = view.Geometry();
    const QPoint corner(g.workArea.right - 40, g.workArea.bottom - 30);
    // Placed using the frame size from before the first show, aiming the window's bottom-right at
    // a point 40 and 30 pixels inside the work area's corner.
    view.Move(corner.x() - g.frameWidth, corner.y() - g.frameHeight);
    view.ShowNormal();
    ASSERT_TRUE(guitest::WaitUntil([&] { return view.Dialog().isVisible(); }));
    const QRect frame = view.Dialog().frameGeometry();
    ASSERT_GT(frame.width(), view.Dialog().width());  // the frame is known now
    // Adding (1, 1) turns QRect's inclusive bottom-right into the exclusive corner used here; the
    // window must move there once the real frame is known.
    ASSERT_TRUE(guitest::WaitUntil(
        [&] { return view.Dialog().frameGeometry().bottomRight() + QPoint(1, 1) == corner; }));
}

class ShowHideCounter : public QObject {
  public:
    int count = 0;

  protected:
    // Counts the Show and Hide events that reach the dialog and lets every event through.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) ++count;
        return false;
    }
};

class Topmost : public testing::TestWithParam<bool> {};

TEST_P(Topmost, ChangesNothingElse) {
    const bool shown = GetParam();
    guitest::RecordingEvents events;
    gui::QtMonitorView view(transport::Build::Usb, events, NoTrayNoBus());
    view.Move(100, 80);
    if (shown) view.ShowNormal();
    // Shown, the frame becomes known and the window moves to keep its bottom-right corner.
    ASSERT_TRUE(guitest::WaitUntil(
        [&] { return view.Dialog().isVisible() == shown && view.Dialog().pos() != QPoint(0, 0); }));
    const QPoint place = view.Dialog().pos();
    ShowHideCounter counter;
    view.Dialog().installEventFilter(&counter);
    // Toggled on, off and on again; each change must reach the widget's flags and, once it exists,
    // the native window's flags.
    for (const bool topmost : {true, false, true}) {
        view.SetTopmost(topmost);
        ASSERT_TRUE(guitest::WaitUntil([&] {
            return view.Dialog().windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topmost;
        }));
        if (const QWindow* window = view.Dialog().windowHandle()) {
            EXPECT_EQ(window->flags().testFlag(Qt::WindowStaysOnTopHint), topmost);
        }
    }
    QTest::qWait(20);
    EXPECT_EQ(view.Dialog().isVisible(), shown);
    EXPECT_EQ(view.Dialog().pos(), place);
    // No Show or Hide event: changing the flag must not hide the window and show it again.
    EXPECT_EQ(counter.count, 0);
}

// Names the two cases Shown and Hidden after the parameter.
INSTANTIATE_TEST_SUITE_P(Window, Topmost, testing::Bool(),
                         [](const auto& info) { return info.param ? "Shown" : "Hidden"; });

TEST(View, TimersTickAndStop) {
    guitest::RecordingEvents events;
    gui::QtMonitorView view(transport::Build::Usb, events, NoTrayNoBus());
    view.StartTimer(101, 10);
    ASSERT_TRUE(events.WaitFor(Kind::Timer));
    view.StopTimer(101);
    QTest::qWait(20);
    // Ticks posted before the stop took effect are allowed, but each must come from timer 101; in
    // the next 60 ms none may come.
    for (const monitor::Event& e : events.Take()) EXPECT_EQ(e.id, 101);
    QTest::qWait(60);
    EXPECT_TRUE(events.Take().empty());
}

TEST(View, StartingARunningTimerStartsItAfresh) {
    guitest::RecordingEvents events;
    gui::QtMonitorView view(transport::Build::Network, events, NoTrayNoBus());
    QElapsedTimer clock;
    clock.start();
    view.StartTimer(102, 400);
    // The restart at about 250 ms moves the first tick to about 650 ms; a timer left running would
    // tick near 400 ms.
    QTest::qWait(250);
    view.StartTimer(102, 400);
    const qint64 restarted = clock.elapsed();
    ASSERT_TRUE(events.WaitFor(Kind::Timer));
    // Not restarted, it would tick 150 ms after the restart; a timer may tick a little early.
    EXPECT_GE(clock.elapsed(), restarted + 300);
    const auto posted = events.Take();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].id, 102);
}

TEST(View, TrayPresenceFollowsTheNotificationArea) {
    guitest::RecordingEvents events;
    std::atomic<bool> tray = true;
    gui::QtMonitorView view(transport::Build::Usb, events,
                            {[&tray] { return tray.load(); }, [] { return QDBusConnection(""); }});
    EXPECT_TRUE(view.TrayAvailable());  // known before the rules first ask
    tray = false;
    // Turning the callback false must post TrayPresence with id 0; turning it true again posts id
    // 1.
    ASSERT_TRUE(events.WaitFor(Kind::TrayPresence));
    EXPECT_FALSE(view.TrayAvailable());
    tray = true;
    // The view notices the change without being asked, so the test polls until TrayAvailable
    // returns true.
    EXPECT_TRUE(guitest::WaitUntil([&view] { return view.TrayAvailable(); }));
    const auto posted = events.Take();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].id, 0);
    EXPECT_EQ(posted[1].id, 1);
}

}  // namespace
