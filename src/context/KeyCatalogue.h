// The control keys of the exchange files and win.ini with their defaults and buffer sizes,
// in one place. A text is cut to its buffer size - 1 where it is read (ReadKey).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ProfileStore.h"
#include "transport/TransportKeys.h"

namespace context {

struct TextKey {
    std::string_view section;
    std::string_view key;
    const char* defaultValue;
    std::size_t buffer;  // characters, NUL included
};

struct IntKey {
    std::string_view section;
    std::string_view key;
    std::int32_t defaultValue;
};

inline std::string ReadKey(const platform::ProfileStore& store, const std::string& file,
                           const TextKey& k) {
    return store.ReadString(file, k.section, k.key, k.defaultValue, k.buffer);
}

inline std::int32_t ReadKey(const platform::ProfileStore& store, const std::string& file,
                            const IntKey& k) {
    return store.ReadInt(file, k.section, k.key, k.defaultValue);
}

// Sections.
inline constexpr std::string_view kDrvStm = "DRVSTM";
inline constexpr std::string_view kDrvSpa = "DRVSPA";
inline constexpr std::string_view kDrvCmd = "DRVCMD";
inline constexpr std::string_view kDrvGet = "DRVGET";
inline constexpr std::string_view kDrvSet = "DRVSET";
inline constexpr std::string_view kDrvDrv = "DRVDRV";
inline constexpr std::string_view kFwMsg = "FW_MSG";

using transport::kDrvMsg;
using transport::kDrvStmPrinter;
using transport::kIden;
using transport::kIdenRet;
using transport::kStmReadData;

// SMD file: DRVSPA
inline constexpr TextKey kZPort{kDrvSpa, "zPort", "NONE", 32};
inline constexpr IntKey kPrinting{kDrvSpa, "Printing", 0};

// SMD file: DRVMSG (msgCode's default depends on msgSending; IdenRet's on the build)
inline constexpr IntKey kMsgSending{kDrvMsg, "msgSending", 0};
inline constexpr TextKey kIdenText{kDrvMsg, kIden, " ", 260};
inline constexpr std::string_view kMsgCode = "msgCode";
inline constexpr std::string_view kMsgRun = "msgRun";
inline constexpr std::string_view kMsgResult = "msgResult";
inline constexpr std::string_view kMsgWorking = "msgWorking";
inline constexpr std::string_view kMsgCmd = "msgCmd";
inline constexpr std::string_view kPortInUse = "PortInUse";

// SMD file: DRVCMD (key names come from the printer-data table)
inline constexpr IntKey kMaxCount{kDrvCmd, "MaxCount", 0};
inline constexpr std::size_t kCommandBuffer = 64;  // a command text holds 63 characters
inline constexpr const char* kCommandDefault = "0";

// SMD file: DRVDRV
inline constexpr IntKey kMonitorTime{kDrvDrv, "MonitorTime", 3};
inline constexpr IntKey kTonerLowPreference{kDrvDrv, "TonerLow", 2};

// SMD file: DRVSET daily reminder state
inline constexpr IntKey kReminderYear{kDrvSet, "Year", 0};
inline constexpr IntKey kReminderMonth{kDrvSet, "Month", 0};
inline constexpr IntKey kReminderDay{kDrvSet, "Day", 0};
inline constexpr IntKey kTonerLowGiven{kDrvSet, "TonerLow", 0};
inline constexpr std::string_view kPopupOrder = "PopupOrder";

// Message file: FW_MSG
inline constexpr std::size_t kMessageText = 256;
// The command mode's failure message: title under this key, body lines under it + "i1".."i9".
inline constexpr std::string_view kSettingFailedKey = "V_SETTING_ERROR";
inline constexpr std::size_t kFailureTitle = 128;
inline constexpr std::size_t kFailureLine = 260;

}  // namespace context
