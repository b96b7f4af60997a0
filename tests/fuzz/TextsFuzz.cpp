// Fuzzes the window's status texts composed from a message file, read through the profile
// calls as the window reads it: a code page 936 file, or a UTF-16 one that they convert.
// Input: a row byte (the message key and code of that status-table row), an encoding byte
// (0: the bytes are the code page 936 file; 1: the same text written as UTF-16LE, which must
// compose the same texts when it converts back losslessly; 2: the bytes are the UTF-16LE
// units of the file), then the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "context/KeyCatalogue.h"
#include "monitor/StatusTable.h"
#include "monitor/WindowTexts.h"
#include "platform/CodePage.h"

namespace {

using fuzzsupport::Check;
using fuzzsupport::IsUtf8;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kIndentedKey = "V_CONSUM_N_END";

// Whole code page 936 characters: a lead byte 0x81..0xFE takes the next byte with it.
bool EndsOnCharacter(std::string_view text, std::size_t at) {
    std::size_t i = 0;
    while (i < at) {
        const auto c = static_cast<unsigned char>(text[i]);
        i += (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) ? 2 : 1;
    }
    return i == at;
}

// Bytes below 0x40 (line ends, digits, most punctuation) are never part of a double-byte
// character, so a conversion keeps every one of them, even next to broken characters.
std::size_t LowBytes(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return c >= 0 && c < 0x40; }));
}

bool ValidCp936(std::string_view text) {
    return platform::Cp936ToUtf8(text).find(kReplacement) == std::string::npos;
}

// A composed text is the whole text cut to the limit, at a character's end, at most one
// byte short of the limit (a two-byte character that did not fit).
void CheckCut(std::string_view composed, std::string_view whole, std::size_t limit) {
    Check(composed.size() <= limit);
    Check(whole.substr(0, composed.size()) == composed);
    if (whole.size() <= limit) {
        Check(composed.size() == whole.size());
    } else {
        Check(composed.size() + 1 >= limit);
        Check(EndsOnCharacter(whole, composed.size()));
    }
}

struct Composed {
    std::string title;
    std::string detail;
    bool operator==(const Composed&) const = default;
};

class TextsWindow : public fuzzsupport::WindowPlatform {
  public:
    TextsWindow() : WindowPlatform(transport::Build::Network), m_window(*this) {}

    Composed ComposeFrom(std::string_view fileBytes) {
        testsupport::WriteFile(context.m_szMessageFile, fileBytes);
        m_window.dialog.ComposeStatusTexts(m_key, m_code);
        return {m_window.dialog.m_strTitle, m_window.dialog.m_strDetail};
    }

    // One FW_MSG value as the window's reads give it.
    std::string Read(const std::string& key) const {
        return profile.ReadString(context.m_szMessageFile, context::kFwMsg, key, "",
                                  context::kMessageText);
    }

    void Select(int row) {
        m_row = row;
        m_key = monitor::kMessageKeys[static_cast<std::size_t>(row)];
        m_code = monitor::kStatusTable[static_cast<std::size_t>(row)].code;
    }

    // What the texts are before any cut, from the values the reads give; checks the values
    // on the way. allValid: every value is whole code page 936.
    Composed Whole(bool& allValid) const {
        allValid = true;
        const auto value = [&](const std::string& key) {
            std::string v = Read(key);
            Check(v.size() < context::kMessageText);
            Check(v.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
            allValid = allValid && ValidCp936(v);
            return v;
        };
        const std::string key(m_key);
        Composed whole;
        std::string c2 = value(key + "c2");
        if (const std::size_t at = c2.find("%s"); at != std::string::npos) {
            c2.replace(at, 2, std::to_string(m_code));  // every code of the table has 5 digits
        }
        whole.title = value(key) + "\r\n" + c2;
        for (int n = 1; n <= 9; ++n) {
            const std::string line = value(key + "i" + std::to_string(n));
            if (line.empty()) break;
            if ((n == 2 || n == 3) && m_key == kIndentedKey) whole.detail += "    ";
            whole.detail += line + "\r\n";
        }
        return whole;
    }

    void CheckComposed(const Composed& texts, bool utf16File) {
        bool allValid = false;
        const Composed whole = Whole(allValid);
        CheckCut(texts.title, whole.title, monitor::CMonitorDlg::kTitleLimit);
        CheckCut(texts.detail, whole.detail, monitor::CMonitorDlg::kDetailLimit);
        // A UTF-16 file converts to whole characters only; the cuts never break one.
        if (utf16File) Check(allValid);
        if (allValid) Check(ValidCp936(texts.title) && ValidCp936(texts.detail));

        // What the window and its tray icon show: UTF-8, the tip the caption and at most the
        // title's first line.
        for (const std::string& text : {texts.title, texts.detail}) {
            const std::string shown = platform::Cp936ToUtf8(text);
            Check(IsUtf8(shown) && LowBytes(shown) == LowBytes(text));
        }
        const monitor::TrayState tray =
            monitor::TrayStateFor(transport::Build::Network, m_row, texts.title);
        const std::string caption = monitor::Caption(transport::Build::Network);
        Check(IsUtf8(tray.tip) && tray.tip.starts_with(caption));
        const std::string_view rest = std::string_view(tray.tip).substr(caption.size());
        Check(rest.empty() || (rest[0] == '\n' && rest.find_first_of("\r\n", 1) == rest.npos));
    }

  private:
    fuzzsupport::Window m_window;
    int m_row = 0;
    std::string_view m_key;
    std::int32_t m_code = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::PreferMemoryTemp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TextsWindow window;
    if (size < 2) return 0;
    window.Select(data[0] % monitor::kRowCount);
    const int encoding = data[1] % 3;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::string bom = "\xFF\xFE";

    switch (encoding) {
        case 0:
            window.CheckComposed(window.ComposeFrom(text), false);
            break;
        case 1: {
            const std::string units = platform::Cp936ToUtf16Le(text);
            const Composed fromUtf16 = window.ComposeFrom(bom + units);
            window.CheckComposed(fromUtf16, true);
            // The same text in either encoding composes the same texts.
            if (platform::Utf16LeToCp936(units) == text) {
                Check(window.ComposeFrom(text) == fromUtf16);
            }
            break;
        }
        default:
            window.CheckComposed(window.ComposeFrom(bom + std::string(text)), true);
            break;
    }
    return 0;
}
