/*
 * Drives one run of the monitor. InitInstance takes a named single-instance lock, marks the
 * program in use, picks the run mode from the last word of the command line, and connects the
 * transport using the port name held in the exchange file. It then runs that mode's operation, and
 * with no printer present it switches to the status window instead. ExitInstance must follow and
 * clears the flags again, shutting the channel down for the network build. The window is reached
 * only through a callback that the caller installs.
 */
#include "app/CStmApp.h"

#include <cstdio>

#include "context/CPPL_W3.h"
#include "context/KeyCatalogue.h"
#include "context/KeyTables.h"
#include "platform/Diagnostics.h"
#include "platform/Folders.h"
#include "platform/ProfileStore.h"
#include "platform/StopRequest.h"
#include "transport/CNorvUsb.h"

namespace app {

CStmApp::CStmApp(transport::Build build, AppPlatform platform)
    : m_build(build), m_platform(std::move(platform)) {}

// The two builds use different lock names, so each build takes its own lock.
const char* CStmApp::MutexName(transport::Build build) {
    return build == transport::Build::Usb ? "KMX4410RS_PSM.EXE" : "KMX4410RS_PSM_NET.EXE";
}

bool CStmApp::InitInstance(transport::CNorvUsb& transport, context::CPPL_W3& context) {
    m_mutex.emplace(m_platform.folders.Root(), MutexName(m_build));
    // A second copy records m_secondInstance and returns before writing any flag, so ExitInstance
    // knows not to clear kStmInUse.
    if (m_mutex->AlreadyExists()) {
        m_secondInstance = true;
        return false;
    }
    context.SetStmFlag(context::kStmInUse, 1);

    // For example "prog ini" gives the code "INI" and kModeIni. An empty code keeps the status
    // window and later asks it to record the status command.
    const std::string code = ModeCode(m_platform.commandLine);
    m_nRunMode = ModeFromCode(code);

    ConnectPort(transport, context);
    m_bConnected = transport.m_bPresent;
    // Without a printer every mode but the query opens the status window instead.
    if (m_bConnected == 0 && m_nRunMode != kModeIni) m_nRunMode = kModeStm;
    context.SetStmFlag(context::kConnect, m_bConnected);

    // A stop that arrived during the connect skips the operation, but the caller still runs
    // ExitInstance.
    if (!m_platform.stop.Requested()) RunOperation(transport, context, code.empty());
    return false;
}

// The port name decides the connect. A name holding "USB" takes its number from its digits, so
// "USB001" connects port 1. A name holding "LPT" marks the printer absent without trying. Anything
// else lets the transport choose and keeps its m_nPort.
void CStmApp::ConnectPort(transport::CNorvUsb& transport, const context::CPPL_W3& context) {
    const std::string port =
        context::ReadKey(m_platform.profile, context.m_szSmdFile, context::kZPort);
    m_nPortNumber = 0;
    if (port.find("USB") != std::string::npos) {
        m_nPortNumber = UsbPortNumber(port);
        transport.Connect(m_nPortNumber);
    } else if (port.find("LPT") != std::string::npos) {
        transport.m_bPresent = 0;
    } else {
        transport.Connect(0);
        m_nPortNumber = static_cast<std::int16_t>(transport.m_nPort);
    }
}

void CStmApp::RunOperation(transport::CNorvUsb& transport, context::CPPL_W3& context,
                           bool emptyCode) {
    switch (m_nRunMode) {
        case kModeCmd:
            context.RunCommands();
            break;
        case kModeIni:
            context.RunIniQuery();
            break;
        case kModeDrv:
            context.RunDrvQuery();
            break;
        case kModeJbg:
            break;
        default:  // the status window, plain or as an alert
            if (m_platform.window) {
                m_platform.window(*this, m_nRunMode == kModeAle, emptyCode);
            } else {
                Report("the status window is not part of this build");
            }
            return;
    }
    // The query and command modes show nothing; whoever started them by hand learns here.
    if (transport.m_bPresent == 0 && !m_platform.stop.Requested()) {
        Report(transport.GetChannel().Describe() + " did not answer");
    }
}

void CStmApp::Report(const std::string& reason) const {
    if (m_platform.diagnostics) m_platform.diagnostics->Report(reason);
}

int CStmApp::ExitInstance(transport::CNorvUsb& transport, context::CPPL_W3& context) {
    // A second instance that ended at once must not clear the flag of the one that runs.
    if (!m_secondInstance) context.SetStmFlag(context::kStmInUse, 0);
    context.SetStmFlag(context::kPgmCode, 0);
    // Only the network build shuts its channel down here.
    if (m_build == transport::Build::Network) transport.GetChannel().Shutdown();
    return 0;
}

}  // namespace app
