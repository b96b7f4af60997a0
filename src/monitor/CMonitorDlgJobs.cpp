// The answers the window hands back to the driver in DRVMSG: Continue, Cancel, Close, and the
// dialog's OK and Cancel.
#include "context/CPPL_W3.h"
#include "context/KeyCatalogue.h"
#include "monitor/CMonitorDlg.h"
#include "monitor/StatusTable.h"
#include "platform/ProfileStore.h"

namespace monitor {
namespace {

bool OneOf(std::int32_t code, std::initializer_list<std::int32_t> codes) {
    for (const std::int32_t c : codes) {
        if (c == code) return true;
    }
    return false;
}

}  // namespace

std::string CMonitorDlg::RunCodeBranch(Handler handler, std::int32_t code) {
    context::CPPL_W3& ctx = m_platform.context;
    const bool answers = handler == Handler::Continue || handler == Handler::ContinueWarn;
    if (handler == Handler::Continue && OneOf(code, {2008, 3026})) {
        ctx.SendMismatchPageAdd();
        return "1";
    }
    if (handler == Handler::Continue && code == 3076) {
        ctx.SendContinuePrint();
        return "1";
    }
    if (answers && OneOf(code, {3019, 3078, 6378, 6379})) {
        ctx.SendRetryCurrentPage();
        return "0";
    }
    if (handler == Handler::ContinueWarn && OneOf(code, {6212, 6338, 6368})) return "2";
    if ((handler == Handler::CancelJob || handler == Handler::Cancel) &&
        OneOf(code, {2008, 3026})) {
        ctx.SendMismatchPageDelete();
        return "8";
    }
    // The toner-low reminder is acknowledged for the day; the answer stays as it is.
    if ((handler == Handler::CancelJob || handler == Handler::CloseWindow) &&
        m_nTonerLowMode == 2 && OneOf(code, {2006, 6206}) && IsTonerReminderGiven() == 0) {
        m_platform.profile.WriteString(ctx.m_szSmdFile, context::kDrvSet,
                                       context::kTonerLowGiven.key, "1");
    }
    return {};
}

void CMonitorDlg::OnContinue() {
    AnswerContinue(Handler::Continue);
}

void CMonitorDlg::OnContinueWarn() {
    AnswerContinue(Handler::ContinueWarn);
}

void CMonitorDlg::AnswerContinue(Handler handler) {
    const std::string branch =
        RunCodeBranch(handler, kStatusTable[static_cast<std::size_t>(m_nRow)].code);
    WriteMessageKey(context::kMsgResult, branch.empty() ? "0" : branch);
    WriteMessageKey(context::kMsgRun, "0");
    m_bAnswered = 1;
    if (m_bAlert != 0) return OnOK();
    WriteMessageKey(context::kMsgCode, "10001");
    Poll();
}

void CMonitorDlg::OnCancelJob() {
    std::string answer =
        RunCodeBranch(Handler::CancelJob, kStatusTable[static_cast<std::size_t>(m_nRow)].code);
    if (answer.empty()) {
        const std::int32_t sending = ReadSmdInt(context::kDrvMsg, context::kMsgSending.key,
                                                context::kMsgSending.defaultValue);
        if (sending != 0) {
            answer = "4";  // the driver is still sending: nothing goes to the printer
        } else {
            m_platform.context.SendCancelJob();  // whatever the exchange brings
            answer = "68";
        }
    }
    WriteMessageKey(context::kMsgResult, answer);
    WriteMessageKey(context::kMsgRun, "0");
    m_bAnswered = 1;
    if (m_bAlert != 0) return OnOK();
    WriteMessageKey(context::kMsgCode, "10001");
    Poll();
}

void CMonitorDlg::OnCloseWindow() {
    m_bUserOpened = 0;
    const std::int8_t before = m_nHoldOff++;
    if (before > 10) m_nHoldOff = 0;
    RunCodeBranch(Handler::CloseWindow, kStatusTable[static_cast<std::size_t>(m_nRow)].code);
    if (m_bAnswered == 0) {
        WriteMessageKey(context::kMsgResult, "0");
        m_bAnswered = 1;
    }
    WriteMessageKey(context::kMsgWorking, "0");
    WriteMessageKey(context::kMsgRun, "0");
    HideWindow();
}

// The original's OK first checked the texts' lengths and, for a long title, kept the window
// open for ever; the texts are cut where they are composed, and OK always ends it.
void CMonitorDlg::OnOK() {
    if (m_bAnswered == 0) {
        WriteMessageKey(context::kMsgResult, "0");
        m_bAnswered = 1;
    }
    WriteMessageKey(context::kMsgWorking, "0");
    WriteMessageKey(context::kMsgRun, "0");
    EndDialog();
}

void CMonitorDlg::OnCancel() {
    const std::string branch =
        RunCodeBranch(Handler::Cancel, kStatusTable[static_cast<std::size_t>(m_nRow)].code);
    WriteMessageKey(context::kMsgResult, branch.empty() ? "0" : branch);
    WriteMessageKey(context::kMsgRun, "0");
    WriteMessageKey(context::kMsgWorking, "0");
    EndDialog();
}

}  // namespace monitor
