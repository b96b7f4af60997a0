/*
 * Runs the status window. The dialog's state is built here from the application's alert flag and
 * port number, then handed to the GUI module's window function. It goes together with a session
 * whose begin callback attaches the dialog to the view and starts the runner that feeds it events,
 * and whose end callback finishes that runner. The session also carries the build and the stop
 * request's wake descriptor.
 */
#include "app/StatusWindow.h"

#include <cstdlib>

#include "app/CStmApp.h"
#include "app/GuiModule.h"
#include "monitor/CMonitorDlg.h"
#include "monitor/DialogRunner.h"
#include "monitor/MonitorGlobals.h"
#include "monitor/WindowSession.h"
#include "platform/Diagnostics.h"
#include "platform/Display.h"
#include "platform/StopRequest.h"

namespace app {

void RunStatusWindow(const StatusWindowPlatform& platform, const CStmApp& app, bool alert,
                     bool recordStatusCommand) {
    monitor::MonitorGlobals globals;
    monitor::CMonitorDlg dialog({platform.profile, platform.clock, platform.trace, platform.context,
                                 platform.transport, globals, platform.build});
    dialog.m_bAlert = alert ? 1 : 0;
    dialog.m_nPortNumber = app.m_nPortNumber;
    if (recordStatusCommand) dialog.RecordStatusCommand();

    // Without a display the window still runs, on Qt's offscreen platform.
    if (!platform::DisplayReachable()) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const GuiModule* gui = GuiModule::Get();
    // A module that loaded but has no window symbol is refused here as well, and the reason comes
    // from LoadError.
    if (!gui || !gui->runWindow) {
        platform.diagnostics.Report("the status window cannot open: " + GuiModule::LoadError());
        return;
    }
    monitor::DialogRunner runner(dialog);
    monitor::WindowSession session;
    session.build = platform.build;
    session.events = &runner;
    session.stopFd = platform.stop.WakeFd();
    // Both callbacks capture dialog and runner by reference; these live until this function
    // returns.
    session.begin = [&](monitor::MonitorView& view) {
        dialog.Attach(view);
        runner.Start();
    };
    session.end = [&] { runner.Finish(); };
    gui->runWindow(&session);
}

}  // namespace app
