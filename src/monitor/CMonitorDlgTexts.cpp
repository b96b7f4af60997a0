// The window's status texts from the message file, and the daily reset of the toner-low
// reminder.
#include "context/CPPL_W3.h"
#include "context/KeyCatalogue.h"
#include "monitor/CMonitorDlg.h"
#include "monitor/WindowTexts.h"
#include "platform/Clock.h"
#include "platform/ProfileStore.h"

namespace monitor {

void CMonitorDlg::ComposeStatusTexts(std::string_view key, std::int32_t code) {
    const ComposedTexts texts = ComposeTexts(
        [this](const std::string& name) {
            return m_platform.profile.ReadString(m_platform.context.m_szMessageFile,
                                                 context::kFwMsg, name, "", context::kMessageText);
        },
        key, code);
    m_strTitle = texts.title;
    m_strDetail = texts.detail;
}

// Once at the start, on a new day only: a window open across midnight keeps yesterday's state.
int CMonitorDlg::DailyReset() {
    const platform::LocalDate today = m_platform.clock.Today();
    // Both sides are compared as 16-bit unsigned values; a missing key compares as its default.
    const auto same = [&](const context::IntKey& key, int value) {
        return static_cast<std::uint16_t>(ReadSmdInt(key.section, key.key, key.defaultValue)) ==
               static_cast<std::uint16_t>(value);
    };
    // Only when year, month and day all match is nothing written. Any difference stores today's
    // date and resets the toner-low flag and the popup order to "0", so the reminder can come
    // again.
    if (same(context::kReminderYear, today.year) && same(context::kReminderMonth, today.month) &&
        same(context::kReminderDay, today.day)) {
        return 1;
    }
    const platform::ProfileStore& profile = m_platform.profile;
    const std::string& smd = m_platform.context.m_szSmdFile;
    profile.WriteString(smd, context::kDrvSet, context::kReminderYear.key, std::to_string(today.year));
    profile.WriteString(smd, context::kDrvSet, context::kReminderMonth.key,
                        std::to_string(today.month));
    profile.WriteString(smd, context::kDrvSet, context::kReminderDay.key, std::to_string(today.day));
    profile.WriteString(smd, context::kDrvSet, context::kTonerLowGiven.key, "0");
    profile.WriteString(smd, context::kDrvSet, context::kPopupOrder, "0");
    return 1;
}

int CMonitorDlg::IsTonerReminderGiven() const {
    // Any nonzero stored value counts as given and yields 1.
    return ReadSmdInt(context::kTonerLowGiven.section, context::kTonerLowGiven.key,
                      context::kTonerLowGiven.defaultValue) != 0
               ? 1
               : 0;
}

}  // namespace monitor
