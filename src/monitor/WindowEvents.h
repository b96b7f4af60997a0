// What happens to the window, as its face reports it to the rules. The face posts events from
// the toolkit's thread; the rules take them one at a time, in the order they came.
#pragma once

namespace monitor {

struct Event {
    enum class Kind {
        Command,       // id: 1424, 1425, 1426, 1427 (also the Enter key), 1401, 32776 (Open),
                       //     32774 (Exit)
        Cancel,        // the Esc key
        Close,         // the caption's close box (WM_CLOSE)
        Minimized,     // the window was minimized
        TrayMouse,     // id: TrayDoubleClick, TrayRightClick or TrayOther
        Timer,         // id: 101 or 102
        TrayPresence,  // id: 1 when a notification area appeared, 0 when it vanished
        NotificationClicked,
        Stop,  // SIGTERM, SIGINT or SIGHUP: the same way out as the menu's Exit
    };
    static constexpr int kTrayDoubleClick = 1;
    static constexpr int kTrayRightClick = 2;
    static constexpr int kTrayOther = 3;

    Kind kind = Kind::Command;
    int id = 0;
};

class WindowEvents {
  public:
    virtual ~WindowEvents() = default;
    // Safe from any thread.
    virtual void Post(const Event& event) = 0;
};

}  // namespace monitor
