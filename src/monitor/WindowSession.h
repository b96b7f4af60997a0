// The status window's run, as the monitors hand it to the GUI module (loaded at run time).
// The module makes the face, gives it to begin(), which starts the rules, runs the toolkit's
// loop until the face's EndDialog, then calls end(), which waits for the rules to finish,
// before the face goes away.
#pragma once

#include <functional>

#include "transport/Build.h"

namespace monitor {

class MonitorView;
class WindowEvents;

struct WindowSession {
    transport::Build build = transport::Build::Network;  // control 1429 and the captions
    WindowEvents* events = nullptr;                      // where the face reports to
    int stopFd = -1;  // readable once a stop was requested: the face posts Event::Kind::Stop
    std::function<void(MonitorView& view)> begin;
    std::function<void()> end;
};

// The module's entry point.
using RunWindowFunction = int (*)(const WindowSession* session);
inline constexpr const char* kRunWindowSymbol = "kmx4410rs_run_window";

}  // namespace monitor
