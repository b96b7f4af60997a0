// The status texts composed from the message file.
#include "monitor/WindowTexts.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/CodePage.h"

namespace {

using monitor::ComposeTexts;
using monitor::FormatCodeLine;

// Builds a MessageReader over a fixed map. The lambda moves the map into itself, so the reader
// owns its keys. A key not in the map reads as an empty string, which is how these cases model a
// missing message file or a missing line.
monitor::MessageReader From(std::map<std::string, std::string> keys) {
    return [keys = std::move(keys)](const std::string& key) {
        const auto it = keys.find(key);
        return it == keys.end() ? std::string() : it->second;
    };
}

TEST(WindowTexts, ComposeTheTitleAndTheInstructions) {
    const struct {
        const char* name;
        std::map<std::string, std::string> keys;
        const char* key;
        int code;
        const char* title;
        const char* detail;
    } cases[] = {
        {"ready", {{"V_READY", "Ready"}, {"V_READYc2", "Code: %s"}, {"V_READYi1", "Print away."}},
         "V_READY", 10001, "Ready\r\nCode: 10001", "Print away.\r\n"},
        {"lines 2 and 3 of V_CONSUM_N_END are indented",
         {{"V_CONSUM_N_END", "T"},
          {"V_CONSUM_N_ENDi1", "a"},
          {"V_CONSUM_N_ENDi2", "b"},
          {"V_CONSUM_N_ENDi3", "c"},
          {"V_CONSUM_N_ENDi4", "d"}},
         "V_CONSUM_N_END", 10205, "T\r\n", "a\r\n    b\r\n    c\r\nd\r\n"},
        {"the first empty line ends them", {{"V_X", "T"}, {"V_Xi1", "a"}, {"V_Xi2", "b"}, {"V_Xi4", "d"}},
         "V_X", 1, "T\r\n", "a\r\nb\r\n"},
        {"no message file", {}, "V_READY", 10001, "\r\n", ""},
        {"only the first %s takes the code; other % stay",
         {{"V_Y", "T"}, {"V_Yc2", "%d %s %s 100%% %"}}, "V_Y", 44113, "T\r\n%d 44113 %s 100%% %",
         ""},
        {"short codes get four digits", {{"V_Z", ""}, {"V_Zc2", "%s"}}, "V_Z", 8, "\r\n0008", ""},
    };
    // Each case's name is streamed after the check, so a failing row can be told apart from the
    // others.
    for (const auto& c : cases) {
        const monitor::ComposedTexts texts = ComposeTexts(From(c.keys), c.key, c.code);
        EXPECT_EQ(texts.title, c.title) << c.name;
        EXPECT_EQ(texts.detail, c.detail) << c.name;
    }
}

// Chinese texts pass through as code page 936 bytes; long ones are cut at 255 and 511 bytes,
// never inside a character.
TEST(WindowTexts, KeepCodePage936AndCutWholeCharacters) {
    // Converted to code page 936, the two characters take two bytes each. Every length built from
    // jam therefore stays even.
    const std::string jam = platform::Utf8ToCp936("卡纸");  // 4 bytes
    std::string longLine;
    while (longLine.size() < 250) longLine += jam;  // 252 bytes
    // The key text with its CRLF and c2 line comes to 6 + 252 = 258 bytes, over the 255 limit. The
    // three 252-byte detail lines with their CRLFs come to 762, over 511. Both texts must
    // therefore be cut.
    const monitor::ComposedTexts texts = ComposeTexts(
        From({{"V_FEED_JAM", jam}, {"V_FEED_JAMc2", longLine}, {"V_FEED_JAMi1", longLine},
              {"V_FEED_JAMi2", longLine}, {"V_FEED_JAMi3", longLine}}),
        "V_FEED_JAM", 44113);
    EXPECT_EQ(texts.title.substr(0, 6), jam + "\r\n");
    EXPECT_LE(texts.title.size(), 255u);
    // A cut between characters leaves 254 bytes. A cut through the last character would leave the
    // odd count 255.
    EXPECT_EQ(texts.title.size() % 2, 0u) << "a character was cut in half";
    // Converted back, the title must not contain the sequence that Cp936ToUtf8 emits for a broken
    // character.
    EXPECT_EQ(platform::Cp936ToUtf8(texts.title).find("\xEF\xBF\xBD"), std::string::npos);
    EXPECT_LE(texts.detail.size(), 511u);
    // The lower bound checks that the cut keeps close to the limit rather than dropping much more
    // than it must.
    EXPECT_GT(texts.detail.size(), 500u);
}

// The tip is the build's name, then a newline, then only the text before the first CRLF, with that
// text no longer in code page 936. The mark comes from the second argument: 30 gives Error, 7
// Warning and 2 None here.
TEST(WindowTexts, TrayTipAndMarkFollowTheRow) {
    const monitor::TrayState jam =
        monitor::TrayStateFor(transport::Build::Usb, 30, platform::Utf8ToCp936("卡纸\r\n44113"));
    EXPECT_EQ(jam.tip, "KMX4410RS打印机状态监视\n卡纸");
    EXPECT_EQ(jam.mark, monitor::TrayState::Mark::Error);
    EXPECT_EQ(monitor::TrayStateFor(transport::Build::Network, 7, "").mark,
              monitor::TrayState::Mark::Warning);
    // The text "\r\n" has an empty first line, so the tip is the build's name with no newline
    // after it.
    const monitor::TrayState ready = monitor::TrayStateFor(transport::Build::Network, 2, "\r\n");
    EXPECT_EQ(ready.tip, "KMX4410RS_NET打印机状态监视");
    EXPECT_EQ(ready.mark, monitor::TrayState::Mark::None);
}

}  // namespace
