/*
 * Builds the window's status texts from message-file entries, provides the fixed authentication
 * lines in code page 936, and derives the caption and the tray tip. ComposeTexts pulls the key's
 * base, "c2" and "i1" to "i9" entries through the reader and trims the results at a character
 * boundary. TrayStateFor turns a composed title back to UTF-8 for the tip.
 */
#include "monitor/WindowTexts.h"

#include <cstdio>

#include "monitor/StatusTable.h"
#include "platform/CodePage.h"
#include "platform/IniText.h"

namespace monitor {
namespace {

constexpr std::string_view kCrLf = "\r\n";
// Its instructions' lines 2 and 3 are indented.
constexpr std::string_view kIndentedKey = "V_CONSUM_N_END";

// Keeps as many bytes as the prefix that platform::CutCp936 returns for the limit.
std::string Cut(std::string text, std::size_t limit) {
    text.resize(platform::CutCp936(text, limit).size());
    return text;
}

}  // namespace

// Only the first "%s" is replaced. For example, "Code %s" with code 7 becomes "Code 0007"; a code
// wider than four digits keeps all of its digits.
std::string FormatCodeLine(std::string_view text, std::int32_t code) {
    const std::size_t at = text.find("%s");
    if (at == std::string_view::npos) return std::string(text);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", code);
    return std::string(text.substr(0, at)) + digits + std::string(text.substr(at + 2));
}

ComposedTexts ComposeTexts(const MessageReader& read, std::string_view key, std::int32_t code) {
    const std::string k(key);
    ComposedTexts texts;
    texts.title = read(k) + std::string(kCrLf) + FormatCodeLine(read(k + "c2"), code);
    // Detail lines stop at the first empty or missing entry, so a gap at i2 hides i3 onward even
    // when they exist.
    for (int n = 1; n <= 9; ++n) {
        const std::string line = read(k + "i" + std::to_string(n));
        if (line.empty()) break;
        if ((n == 2 || n == 3) && key == kIndentedKey) texts.detail += "    ";
        texts.detail += line;
        texts.detail += kCrLf;
    }
    // The cuts come after the texts are assembled, so a long detail can lose its last lines or end
    // part-way through a line, without CR LF.
    texts.title = Cut(std::move(texts.title), 255);
    texts.detail = Cut(std::move(texts.detail), 511);
    return texts;
}

const std::string& AuthFailedText() {
    // Converted once, on first use, so the line is stored as code page 936 bytes like the
    // message-file texts.
    static const std::string text = platform::Utf8ToCp936("单向认证失败");
    return text;
}

const std::string& AuthSucceededText() {
    static const std::string text = platform::Utf8ToCp936("单向认证成功");
    return text;
}

const std::string& IsolatorConnectedText() {
    static const std::string text = platform::Utf8ToCp936("已连接隔离器");
    return text;
}

const std::string& DeviceIdPrefix() {
    static const std::string text = platform::Utf8ToCp936("设备ID:");
    return text;
}

std::string Caption(transport::Build build) {
    return build == transport::Build::Usb ? "KMX4410RS打印机状态监视" : "KMX4410RS_NET打印机状态监视";
}

TrayState TrayStateFor(transport::Build build, int row, const std::string& titleCp936) {
    TrayState state;
    state.tip = Caption(build);
    // The tip takes the title only up to its first CR, which is the key's own line without the
    // code. An empty first line leaves the caption alone. row indexes the table directly, so it
    // must lie within 0 to 59.
    const std::string title = platform::Cp936ToUtf8(titleCp936.substr(0, titleCp936.find('\r')));
    if (!title.empty()) state.tip += "\n" + title;
    switch (kStatusTable[static_cast<std::size_t>(row)].category) {
        case kError:
            state.mark = TrayState::Mark::Error;
            break;
        case kWarning:
            state.mark = TrayState::Mark::Warning;
            break;
        case kNormal:
            break;
    }
    return state;
}

}  // namespace monitor
