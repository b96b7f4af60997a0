// One run of the status window: the face is made, handed to the rules, and the toolkit's loop
// runs until the rules end the dialog. Needs the QApplication.
#pragma once

#include "gui/QtMonitorView.h"
#include "monitor/WindowSession.h"

namespace gui {

class WindowRun {
  public:
    // Returns 0, or 1 for a session that cannot run.
    static int Run(const monitor::WindowSession& session,
                   QtMonitorView::Options options = QtMonitorView::Options{});
};

}  // namespace gui
