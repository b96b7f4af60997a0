/*
 * Builds one monitor process. It answers the information options, sets up the stop signals,
 * diagnostics, trace, folders and profile store, and creates the UDP or USB channel for the build.
 * It then constructs the application, the transport over that channel and the printer context, in
 * that order. All of them live on this stack until InitInstance and ExitInstance have both
 * returned. Results travel through the exchange files, so every path exits with 0.
 */
#include "app/MonitorMain.h"

#include <memory>

#include "app/CStmApp.h"
#include "app/GuiMessageBox.h"
#include "app/StatusWindow.h"
#include "app/Usage.h"
#include "context/CPPL_W3.h"
#include "context/ExchangeFiles.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/Diagnostics.h"
#include "platform/Folders.h"
#include "platform/ProfileStore.h"
#include "platform/ProgramInfo.h"
#include "platform/Sleeper.h"
#include "platform/SocketLayer.h"
#include "platform/StopSignals.h"
#include "platform/Trace.h"
#include "platform/UsbDeviceLayer.h"
#include "transport/CNorvUsb.h"
#include "transport/udp/UdpChannel.h"
#include "transport/usb/UsbChannel.h"

namespace app {

int MonitorMain(transport::Build build, int argc, char** argv) {
    // Answered before anything, the root included, is touched; any other word is a mode code.
    if (platform::AnswerInfoOptions(argc, argv, ProgramName(build), Usage(build))) return 0;
    const platform::StopSignals stop;
    const platform::Diagnostics diagnostics(ProgramName(build));

    const platform::Trace trace = platform::Trace::FromEnvironment();
    const platform::Folders folders = platform::Folders::FromEnvironment();
    // A folder problem is reported but the run continues.
    if (!folders.Problem().empty()) diagnostics.Report(folders.Problem());
    const platform::ProfileStore profile(&trace, {}, &diagnostics);
    platform::RealSleeper sleeper(stop);
    const context::ExchangeFiles files = context::ExchangeFiles::Make(folders, build);
    const transport::TransportFiles transportFiles{files.smdFile, files.winIni};

    platform::PosixSocketLayer sockets(stop);
    platform::LinuxUsbDeviceLayer devices = platform::LinuxUsbDeviceLayer::FromEnvironment(stop);
    std::unique_ptr<transport::Channel> channel;
    if (build == transport::Build::Network) {
        channel = std::make_unique<transport::UdpChannel>(sockets, profile, transportFiles, trace);
    } else {
        channel = std::make_unique<transport::UsbChannel>(devices, profile, transportFiles, trace);
    }

    CStmApp app(
        build,
        AppPlatform{
            folders, profile, stop, &diagnostics, platform::JoinCommandLine(argc, argv), {}});
    // The transport works over *channel, which is declared earlier in this function and therefore
    // outlives it.
    transport::CNorvUsb transport(build, *channel, profile, files.smdFile, trace);
    GuiMessageBox messageBox;
    context::CPPL_W3 context({folders, profile, sleeper, stop, &messageBox}, build, transport);
    const platform::SystemClock clock;
    const StatusWindowPlatform window{build, profile,     clock,   trace,
                                      stop,  diagnostics, context, transport};
    // The callback captures window by reference; it is called only from within InitInstance, while
    // window is still alive.
    app.SetWindowMode([&](CStmApp& self, bool alert, bool recordStatusCommand) {
        RunStatusWindow(window, self, alert, recordStatusCommand);
    });

    app.InitInstance(transport, context);
    app.ExitInstance(transport, context);
    return 0;
}

}  // namespace app
