// The window's texts that setup writes into a root's message files (packaging/messages.ini,
// built into the tool): read the way the window reads its message file, in code page 936, every
// state of the status table has a title, the status code line and instructions, and nothing is
// lost or cut.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "monitor/StatusTable.h"
#include "monitor/WindowTexts.h"
#include "platform/CodePage.h"
#include "platform/IniText.h"
#include "setup/Messages.h"

namespace {

constexpr std::size_t kValueLimit = 120;  // bytes of code page 936, well inside every buffer

std::string ReadShipped() {
    return std::string(setup::MessagesUtf8());
}

// As setup writes it: code page 936, CR LF.
std::string AsMessageFile(const std::string& utf8) {
    std::string crlf;
    for (const char c : utf8) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return platform::Utf8ToCp936(crlf);
}

TEST(ShippedMessages, EveryCharacterExistsInCodePage936) {
    const std::string utf8 = ReadShipped();
    ASSERT_FALSE(utf8.empty());
    std::istringstream lines(utf8);
    std::string line;
    while (std::getline(lines, line)) {
        EXPECT_EQ(platform::Cp936ToUtf8(platform::Utf8ToCp936(line)), line)
            << "a character of this line is not in code page 936";
    }
}

TEST(ShippedMessages, EveryStateHasItsTitleCodeLineAndInstructions) {
    const std::string file = AsMessageFile(ReadShipped());
    const monitor::MessageReader read = [&](const std::string& key) {
        const auto raw = platform::FindIniValue(file, "FW_MSG", key);
        return raw ? std::string(platform::CleanIniValue(*raw)) : std::string();
    };
    for (const monitor::StatusRow& row : monitor::kStatusTable) {
        const std::string key(monitor::kMessageKeys[static_cast<std::size_t>(row.keyIndex)]);
        const monitor::ComposedTexts texts = monitor::ComposeTexts(read, key, row.code);
        const std::string title = platform::Cp936ToUtf8(texts.title);
        const std::size_t lineEnd = title.find("\r\n");
        EXPECT_GT(lineEnd, 0u) << key << ": no title";
        EXPECT_EQ(title.substr(lineEnd + 2), "状态代码：" + std::to_string(row.code)) << key;
        int lines = 0;
        for (std::size_t at = 0; (at = texts.detail.find("\r\n", at)) != std::string::npos; at += 2)
            ++lines;
        EXPECT_GE(lines, 1) << key << ": no instructions";
        EXPECT_LE(lines, 3) << key;
    }
}

// Every key belongs to a state of the table (or to the settings failure message), so a
// misspelt key cannot hide a text; every value fits.
TEST(ShippedMessages, EveryKeyIsKnownAndEveryValueFits) {
    std::set<std::string> known = {"V_SETTING_ERROR"};
    for (const std::string_view key : monitor::kMessageKeys) known.emplace(key);
    std::istringstream lines(ReadShipped());
    std::string line;
    int values = 0;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == ';' || line[0] == '[') continue;
        const std::size_t equals = line.find('=');
        ASSERT_NE(equals, std::string::npos) << line;
        const std::string key = line.substr(0, equals);
        std::string base = key;
        if (key.size() > 2) {
            const std::string tail = key.substr(key.size() - 2);
            if (tail == "c2" || (tail[0] == 'i' && tail[1] >= '1' && tail[1] <= '9'))
                base = key.substr(0, key.size() - 2);
        }
        EXPECT_TRUE(known.count(base)) << "unknown key " << key;
        EXPECT_LT(platform::Utf8ToCp936(line.substr(equals + 1)).size(), kValueLimit) << key;
        ++values;
    }
    EXPECT_GE(values, 3 * monitor::kRowCount);
}

}  // namespace
