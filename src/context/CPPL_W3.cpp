/*
 * Holds the printer context's paths and its simple operations. The constructor takes the
 * exchange-file paths for the build and resets the attributes of the SMD and message files.
 * SetStmFlag writes the run-state flags into win.ini under kDrvStm. The job-control sends and the
 * status calls fill the fixed command buffer and pass it to the transport.
 */
#include "context/CPPL_W3.h"

#include <algorithm>
#include <cstring>

#include "context/CommandTable.h"
#include "context/ExchangeFiles.h"
#include "context/KeyCatalogue.h"
#include "context/KeyTables.h"
#include "platform/FileAttributes.h"
#include "platform/ProfileStore.h"
#include "platform/Sleeper.h"
#include "transport/CNorvUsb.h"

namespace context {

CPPL_W3::CPPL_W3(const ContextPlatform& platform, transport::Build build,
                 transport::CNorvUsb& transport)
    : m_platform(platform), m_build(build), m_transport(transport) {
    const ExchangeFiles files = ExchangeFiles::Make(platform.folders, build);
    m_szSmdFile = files.smdFile;
    m_szPrinterListFile = files.printerListFile;
    m_szMessageFile = files.messageFile;
    m_szWinIni = files.winIni;
    platform::SetAttributesNormal(m_szSmdFile);
    platform::SetAttributesNormal(m_szMessageFile);
}

void CPPL_W3::SetCommand(std::string_view text) {
    // Text is cut to 63 characters so the terminator always fits; a 70-character text keeps its
    // first 63.
    const std::size_t n = std::min(text.size(), kCommandSize - 1);
    std::memcpy(m_szCommand.data(), text.data(), n);
    m_szCommand[n] = '\0';
}

int CPPL_W3::SetStmFlag(int keyIndex, int value) {
    // An index outside kDrvStmKeys writes nothing and returns 0, as does a write that fails.
    if (keyIndex < 0 || keyIndex >= static_cast<int>(kDrvStmKeys.size())) return 0;
    return m_platform.profile.WriteString(m_szWinIni, kDrvStm,
                                          kDrvStmKeys[static_cast<std::size_t>(keyIndex)],
                                          std::to_string(value))
               ? 1
               : 0;
}

int CPPL_W3::SendJobControl(int commandIndex) {
    // Precondition: commandIndex is one of the kCmd constants that index kCommandTable.
    SetCommand(kCommandTable[static_cast<std::size_t>(commandIndex)]);
    return m_transport.Transact(m_szCommand.data(), 3);
}

int CPPL_W3::SendCancelJob() {
    return SendJobControl(kCmdCancelJob);
}
int CPPL_W3::SendMismatchPageAdd() {
    return SendJobControl(kCmdMismatchPageAdd);
}
int CPPL_W3::SendMismatchPageDelete() {
    return SendJobControl(kCmdMismatchPageDelete);
}
int CPPL_W3::SendContinuePrint() {
    return SendJobControl(kCmdContinuePrint);
}
int CPPL_W3::SendRetryCurrentPage() {
    return SendJobControl(kCmdRetryCurrentPage);
}

// Sends the status command until an answer passes. attempts counts only tries with no result, so 3
// allows three empty answers. Answers that fail CheckResult wait a second and retry without using
// an attempt. acceptAny takes any answer with at least one result. A printer that goes absent ends
// the call with 0 at once.
int CPPL_W3::WaitForStatus(int attempts, bool acceptAny) {
    SetCommand(kCommandTable[kCmdStatus]);
    while (attempts != 0) {
        m_transport.Transact(m_szCommand.data(), 3);
        if (m_transport.m_bPresent == 0) return 0;
        if (m_transport.m_nResults < 1) {
            --attempts;
            continue;
        }
        if (acceptAny || m_transport.CheckResult(kCmdStatus) != 0) return 1;
        m_platform.sleeper.SleepMilliseconds(1000);
    }
    return 0;
}

int CPPL_W3::CheckStatus() {
    // The USB build asks with the text command "CheckStatus?"; the network build asks with its own
    // datagram.
    if (m_build == transport::Build::Usb) {
        SetCommand("CheckStatus?");
        return m_transport.Transact(m_szCommand.data(), 1);
    }
    return m_transport.CheckStatusByDatagram();
}

}  // namespace context
