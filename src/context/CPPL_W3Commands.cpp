// The command mode ("CMD"): sends the driver's command list from DRVCMD, checks each
// acknowledgement and reports the outcome of the last command.
#include <algorithm>
#include <string>

#include "context/CPPL_W3.h"
#include "context/CommandTable.h"
#include "context/KeyCatalogue.h"
#include "context/KeyTables.h"
#include "context/MessageBox.h"
#include "platform/ProfileStore.h"
#include "platform/StopRequest.h"
#include "transport/CNorvUsb.h"

namespace context {
namespace {

// These index kPrinterDataKeys: the key for the running flag and the key for the result of the
// command run.
constexpr int kRunKey = 39;
constexpr int kResultKey = 40;
constexpr int kSendAttempts = 3;

}  // namespace

// Sets the running flag in DRVCMD, sends the commands in key order, writes the outcome, then
// clears the flag. A stop ends the loop early, but the result and the flag are still written. With
// a count of zero or less, the written outcome is 0.
int CPPL_W3::RunCommands() {
    const platform::ProfileStore& profile = m_platform.profile;
    profile.WriteString(m_szSmdFile, kDrvCmd, kPrinterDataKeys[kRunKey], "1");
    // The command keys end at Cmd10: a larger count runs the ten there are.
    const int count = std::min<int>(ReadKey(profile, m_szSmdFile, kMaxCount), kCommandKeyCount);
    int outcome = 0;
    for (int i = 0; i < count && !m_platform.stop.Requested(); ++i) {
        const std::string text = profile.ReadString(
            m_szSmdFile, kDrvCmd, kPrinterDataKeys[static_cast<std::size_t>(kFirstCommandKey + i)],
            kCommandDefault, kCommandBuffer);
        // An empty key sends nothing and counts as 0, and each command gets a ';' appended. Only
        // the last command's outcome is kept.
        outcome = text.empty() ? 0 : SendSetting(text + ";");
    }
    profile.WriteString(m_szSmdFile, kDrvCmd, kPrinterDataKeys[kResultKey],
                        std::to_string(outcome));
    profile.WriteString(m_szSmdFile, kDrvCmd, kPrinterDataKeys[kRunKey], "0");
    return outcome;
}

int CPPL_W3::SendSetting(const std::string& command) {
    // Up to three tries. A try succeeds only when the transaction answers and the answer passes
    // the check against the kCmdSleepMode entry. After three failures the failure message is shown
    // once.
    for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
        if (m_transport.Transact(command.c_str(), 1) != 0 &&
            m_transport.CheckResult(kCmdSleepMode) != 0) {
            return 1;
        }
    }
    ShowFailureMessage();
    return 0;
}

void CPPL_W3::ShowFailureMessage() const {
    const platform::ProfileStore& profile = m_platform.profile;
    std::string title =
        profile.ReadString(m_szMessageFile, kFwMsg, kSettingFailedKey, "", kFailureTitle);
    std::string body;
    // The body lines come from kSettingFailedKey followed by "i1" to "i9", stopping at the first
    // empty one; each line ends in CRLF.
    for (int line = 1; line <= 9; ++line) {
        const std::string key = std::string(kSettingFailedKey) + "i" + std::to_string(line);
        const std::string text = profile.ReadString(m_szMessageFile, kFwMsg, key, "", kFailureLine);
        if (text.empty()) break;
        body += text + "\r\n";
    }
    // Fixed English texts replace a missing title or body.
    if (title.empty()) title = "ERROR!";
    if (body.empty()) body = "Flash Writing Error";
    // Without a message box, nothing is shown.
    if (m_platform.messageBox) m_platform.messageBox->ShowError(title, body);
}

}  // namespace context
