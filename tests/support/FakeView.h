// A window for the rules' tests: it remembers what it was told and answers the queries with
// what a test sets. Like a real desktop, it may have no notification area.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "monitor/MonitorView.h"

namespace testsupport {

// Every call only changes fields that a test reads afterwards; nothing is drawn.
class FakeView : public monitor::MonitorView {
  public:
    enum class State { Hidden, Shown, Minimized };

    State state = State::Hidden;
    int x = -1;
    int y = -1;
    bool topmost = false;
    monitor::Texts texts;
    monitor::Picture picture = monitor::Picture::Normal;
    monitor::Buttons buttons;
    bool trayIcon = false;
    monitor::TrayState tray;
    int trayMenus = 0;
    int repaints = 0;
    // Starting a running timer again replaces its period and still adds to timerStarts, so
    // restarts can be counted.
    std::map<int, int> timers;  // running: id -> period
    int timerStarts = 0;
    std::vector<std::string> notifications;
    bool ended = false;
    // Only showing, hiding, minimizing and moving are recorded here; the other calls change only
    // their own fields.
    std::vector<std::string> calls;  // in order: "show", "hide", "minimize", "move", ...

    // What the queries answer.
    monitor::ScreenGeometry geometry{{0, 0, 1024, 728}, 450, 300};
    // Set to false to model a desktop with no notification area.
    bool trayAvailable = true;

    void ShowNormal() override {
        state = State::Shown;
        calls.push_back("show");
    }
    void Hide() override {
        state = State::Hidden;
        calls.push_back("hide");
    }
    void ShowMinimized() override {
        state = State::Minimized;
        calls.push_back("minimize");
    }
    void Move(int newX, int newY) override {
        x = newX;
        y = newY;
        calls.push_back("move");
    }
    void SetTopmost(bool value) override { topmost = value; }
    void SetTexts(const monitor::Texts& value) override { texts = value; }
    void SetPicture(monitor::Picture value) override { picture = value; }
    void SetButtons(const monitor::Buttons& value) override { buttons = value; }
    void Repaint() override { ++repaints; }
    monitor::ScreenGeometry Geometry() const override { return geometry; }
    // Follows the last of ShowNormal, Hide and ShowMinimized.
    bool IsMinimized() const override { return state == State::Minimized; }
    bool TrayAvailable() const override { return trayAvailable; }
    // Removing the icon later clears only the flag; tray keeps the last state given.
    void AddTrayIcon(const monitor::TrayState& value) override {
        trayIcon = true;
        tray = value;
    }
    // Updates the state even when no icon was added.
    void UpdateTrayIcon(const monitor::TrayState& value) override { tray = value; }
    void RemoveTrayIcon() override { trayIcon = false; }
    void OpenTrayMenu() override { ++trayMenus; }
    void StartTimer(int id, int milliseconds) override {
        timers[id] = milliseconds;
        ++timerStarts;
    }
    void StopTimer(int id) override { timers.erase(id); }
    // Only the title is kept; the message text is dropped.
    void Notify(const std::string& title, const std::string&) override {
        notifications.push_back(title);
    }
    void EndDialog() override { ended = true; }
};

}  // namespace testsupport
