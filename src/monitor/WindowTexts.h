// The window's words: the status texts composed from the message file, the fixed lines of the
// authentication display, the caption and the tray icon's tip and mark.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "monitor/MonitorView.h"
#include "transport/Build.h"

namespace monitor {

// Code page 936, as the message file holds them.
struct ComposedTexts {
    std::string title;   // two lines: the key's text, then its "c2" line with the code
    std::string detail;  // the "i1".."i9" lines, each ending in CR LF
};

// Reads one FW_MSG key of the message file (empty when missing).
using MessageReader = std::function<std::string(const std::string& key)>;

// The texts of the state with message key and status code; cut to 255 and 511 bytes, never
// inside a double-byte character.
ComposedTexts ComposeTexts(const MessageReader& read, std::string_view key, std::int32_t code);

// A "c2" text with the code put in: the text comes from a file, so it is no format. The first
// "%s" takes the code ("%04d"); every other "%" stays as it is.
std::string FormatCodeLine(std::string_view text, std::int32_t code);

// The fixed lines, in code page 936.
const std::string& AuthFailedText();       // 单向认证失败
const std::string& AuthSucceededText();    // 单向认证成功
const std::string& IsolatorConnectedText();  // 已连接隔离器
const std::string& DeviceIdPrefix();       // 设备ID:

// UTF-8.
std::string Caption(transport::Build build);
// The caption, and the status title's first line below it; a mark for an error or a warning.
TrayState TrayStateFor(transport::Build build, int row, const std::string& titleCp936);

}  // namespace monitor
