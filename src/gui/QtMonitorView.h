// The rules' view of the status window, made with Qt. The rules call it from their own thread:
// every command is queued to the GUI thread in the order made, and the queries answer from a
// snapshot the GUI thread keeps, so no call waits for the toolkit. Once the loop has ended,
// commands are dropped.
#pragma once

#include <QEventLoop>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QTimer>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

#include "gui/CommandMenu.h"
#include "gui/DesktopNotifier.h"
#include "gui/MonitorDialog.h"
#include "gui/TrayIcon.h"
#include "gui/WindowTimers.h"
#include "monitor/MonitorView.h"
#include "monitor/WindowEvents.h"
#include "transport/Build.h"

namespace gui {

class QtMonitorView final : public monitor::MonitorView {
  public:
    struct Options {
        TrayIcon::Probe trayProbe = &QSystemTrayIcon::isSystemTrayAvailable;
        DesktopNotifier::Bus bus = &QDBusConnection::sessionBus;
    };

    // On the GUI thread, like everything below up to the MonitorView calls.
    QtMonitorView(transport::Build build, monitor::WindowEvents& events, Options options);
    QtMonitorView(transport::Build build, monitor::WindowEvents& events)
        : QtMonitorView(build, events, Options{}) {}
    ~QtMonitorView() override;
    QtMonitorView(const QtMonitorView&) = delete;
    QtMonitorView& operator=(const QtMonitorView&) = delete;

    // Runs the toolkit's loop until EndDialog: true, or until it was ended from outside: false.
    bool Exec();
    // Drops every command from now on.
    void Close();

    MonitorDialog& Dialog() { return dialog_; }
    TrayIcon& Tray() { return tray_; }
    CommandMenu& TrayMenu() { return trayMenu_; }
    const WindowTimers& Timers() const { return timers_; }

    // monitor::MonitorView, from any thread.
    void ShowNormal() override;
    void Hide() override;
    void ShowMinimized() override;
    void Move(int x, int y) override;
    void SetTopmost(bool topmost) override;
    void SetTexts(const monitor::Texts& texts) override;
    void SetPicture(monitor::Picture picture) override;
    void SetButtons(const monitor::Buttons& buttons) override;
    void Repaint() override;
    monitor::ScreenGeometry Geometry() const override;
    bool IsMinimized() const override;
    bool TrayAvailable() const override;
    void AddTrayIcon(const monitor::TrayState& state) override;
    void UpdateTrayIcon(const monitor::TrayState& state) override;
    void RemoveTrayIcon() override;
    void OpenTrayMenu() override;
    void StartTimer(int id, int milliseconds) override;
    void StopTimer(int id) override;
    void Notify(const std::string& title, const std::string& body) override;
    void EndDialog() override;

  private:
    void Queue(std::function<void()> command);
    void Tick();
    void TakeSnapshot();
    QSize FrameSize();
    void KeepAnchor();
    void MoveFrame(const QPoint& topLeft);  // the frame's top-left corner to topLeft
    void ApplyTopmost(bool topmost);

    MonitorDialog dialog_;
    TrayIcon tray_;
    CommandMenu trayMenu_;
    WindowTimers timers_;
    DesktopNotifier notifier_;
    QTimer tick_;
    QEventLoop loop_;
    bool ended_ = false;
    QMargins margins_;              // the frame's, once the window system told them
    std::optional<QPoint> anchor_;  // bottom-right corner the last Move put the frame at
    QSize anchorFrame_;             // the frame size that Move counted with
    std::atomic<bool> open_{true};

    mutable std::mutex mutex_;  // guards the snapshot below
    monitor::ScreenGeometry geometry_;
    bool minimized_ = false;
    bool trayAvailable_ = false;

    // Last, so that it goes first: its queued commands leave with it.
    QObject receiver_;
};

}  // namespace gui
