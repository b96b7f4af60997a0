// What the status window's rules do to the window, and nothing more: the face (Qt, or a fake
// in the tests) implements it. The rules run on a thread of their own; every call here is
// safe from that thread, returns at once and takes effect in the order made. The queries
// answer from what the face last knew; they never wait for the toolkit.
#pragma once

#include <string>

namespace monitor {

// Bitmaps 328, 329, 330: a printer on cyan, on red, on yellow.
enum class Picture { Normal, Error, Warning };

// The texts the data exchange moves to the controls, in UTF-8.
struct Texts {
    std::string title;     // static 1402
    std::string detail;    // static 1403, drawn blue
    std::string isolator;  // static 1428
    std::string auth;      // static 1429, USB build only
    bool operator==(const Texts&) const = default;
};

// Which of the push buttons 1424, 1425, 1426 and 1427 are shown.
struct Buttons {
    bool continueError = false;    // 1424
    bool continueWarning = false;  // 1425
    bool cancelJob = false;        // 1426
    bool close = true;             // 1427
    bool operator==(const Buttons&) const = default;
};

// The notification icon 840: its tip (the caption, and the status title on a second line)
// and a small mark while the shown state is an error or a warning.
struct TrayState {
    std::string tip;  // UTF-8
    enum class Mark { None, Error, Warning } mark = Mark::None;
    bool operator==(const TrayState&) const = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;   // exclusive
    int bottom = 0;  // exclusive
};

// What placing the window needs to know.
struct ScreenGeometry {
    Rect workArea;       // the screen without its panels
    int frameWidth = 0;  // the window with its frame
    int frameHeight = 0;
};

class MonitorView {
  public:
    virtual ~MonitorView() = default;

    // Shown normally (not minimized) and activated.
    virtual void ShowNormal() = 0;
    virtual void Hide() = 0;
    // Minimized to the task bar: a desktop without a notification area.
    virtual void ShowMinimized() = 0;
    // The frame's top-left corner, size kept, raised to the top of its band.
    virtual void Move(int x, int y) = 0;
    // The window's z-order only: the top of the topmost band, or of the normal band.
    virtual void SetTopmost(bool topmost) = 0;

    virtual void SetTexts(const Texts& texts) = 0;
    virtual void SetPicture(Picture picture) = 0;
    virtual void SetButtons(const Buttons& buttons) = 0;
    // Everything is drawn again, the picture included.
    virtual void Repaint() = 0;

    virtual ScreenGeometry Geometry() const = 0;
    virtual bool IsMinimized() const = 0;

    virtual bool TrayAvailable() const = 0;
    virtual void AddTrayIcon(const TrayState& state) = 0;
    virtual void UpdateTrayIcon(const TrayState& state) = 0;
    virtual void RemoveTrayIcon() = 0;
    // Menu 841 ("状态窗口": "打开", "退出") at the cursor; a choice comes back as a command.
    virtual void OpenTrayMenu() = 0;

    // Window timers 101 and 102; each tick comes back as an event. Starting a running timer
    // starts it afresh.
    virtual void StartTimer(int id, int milliseconds) = 0;
    virtual void StopTimer(int id) = 0;

    // A desktop notification (UTF-8); clicking it comes back as an event.
    virtual void Notify(const std::string& title, const std::string& body) = 0;

    // Ends the modal run of the window.
    virtual void EndDialog() = 0;
};

}  // namespace monitor
