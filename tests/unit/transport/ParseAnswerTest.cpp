/*
 * These tests feed one raw answer through CNorvUsb::ParseAnswer and check the result table it
 * builds. Parse runs the parse over a scripted channel with an empty profile path, then copies
 * each record's code and its two text fields. It also checks that every slot past m_nResults is
 * zeroed. The cases cover how codes are read and changed per build, the cap on records, how the
 * text area is cut from the line, which line a record takes its text from, and input that is not
 * text at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ProfileStore.h"
#include "platform/Trace.h"
#include "support/ScriptedChannel.h"
#include "support/TempDir.h"
#include "transport/CNorvUsb.h"

namespace {

using transport::Build;
using transport::CNorvUsb;

struct Parsed {
    std::vector<int> codes;
    std::vector<std::pair<std::string, std::string>> texts;
};

// A fresh CNorvUsb is built for each call, so no table is left over from an earlier parse. Build
// defaults to Usb.
Parsed Parse(const std::string& answer, Build build = Build::Usb) {
    testsupport::ScriptedChannel channel;
    platform::ProfileStore profile;
    platform::Trace trace;
    CNorvUsb t(build, channel, profile, "", trace);
    t.ParseAnswer(answer.data(), static_cast<int>(answer.size()));
    Parsed p;
    for (int i = 0; i < t.m_nResults; ++i) {
        p.codes.push_back(t.m_Results[static_cast<std::size_t>(i)].nCode);
        p.texts.emplace_back(t.m_Results[static_cast<std::size_t>(i)].FirstText(),
                             t.m_Results[static_cast<std::size_t>(i)].SecondText());
    }
    // No slot beyond the count may carry a code or text, so readers of the table can stop at
    // m_nResults.
    for (int i = t.m_nResults; i < transport::MAX_RESULTS; ++i) {
        const auto& r = t.m_Results[static_cast<std::size_t>(i)];
        EXPECT_EQ(r.nCode, 0);
        EXPECT_EQ(r.szText, decltype(r.szText){});
    }
    return p;
}

// A record is "CODE=" followed by exactly five characters and then "\r\n". A bare "\n", four or
// six characters, or no terminator gives no record. The five characters are read as an integer: a
// leading space and a sign are allowed, and reading stops at the first non-digit, so "12x45" gives
// 12 and "abcde" gives 0. Some codes change with the build. Under Usb, 11257 becomes 11201 and
// 41123 becomes 41101, while 44113 is kept. Under Network, 41957 becomes 41901 and 41123 is kept.
TEST(ParseAnswer, CodesAreReadAndNormalised) {
    const struct {
        const char* answer;
        Build build;
        std::vector<int> codes;
    } cases[] = {
        {"Paper jam CODE=11257\r\n", Build::Usb, {11201}},
        {"CODE=41957\r\n", Build::Network, {41901}},
        {"CODE=41123\r\n", Build::Usb, {41101}},
        {"CODE=41123\r\n", Build::Network, {41123}},
        {"CODE=44113\r\n", Build::Usb, {44113}},
        {"CODE=00001\r\n", Build::Usb, {1}},
        {"CODE= -012\r\n", Build::Usb, {-12}},
        {"CODE=12x45\r\n", Build::Usb, {12}},
        {"CODE=abcde\r\n", Build::Usb, {0}},
        {"CODE=00001\n", Build::Usb, {}},
        {"CODE=0001\r\n", Build::Usb, {}},
        {"CODE=000001\r\n", Build::Usb, {}},
        {"CODE=00001", Build::Usb, {}},
        {"no result line at all\r\n", Build::Usb, {}},
        {"CODE=00001\r\nCODE=00020\r\nx CODE=03040\r\n", Build::Usb, {1, 20, 3040}},
        {"", Build::Usb, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Parse(c.answer, c.build).codes, c.codes) << c.answer;
}

// 31 lines yield 30 records ending at 10030, so it is the extra lines at the end that are dropped,
// not the first ones.
TEST(ParseAnswer, KeepsAtMostThirtyRecords) {
    std::string answer;
    for (int i = 1; i <= 31; ++i) answer += "CODE=" + std::to_string(10000 + i) + "\r\n";
    const Parsed p = Parse(answer);
    ASSERT_EQ(p.codes.size(), 30u);
    EXPECT_EQ(p.codes.back(), 10030);
}

// The text before "CODE=" on the same line is split at ';'. Spaces are trimmed and empty items are
// skipped. The first item goes to FirstText, cut to 15 characters ("VeryLongFirstIt"). The last
// item goes to SecondText, cut to 31 characters. With a single item, both fields hold it. A line
// with no marker, such as "junk line", contributes no text.
TEST(ParseAnswer, TextAreaHoldsFirstAndLastItem) {
    const struct {
        const char* answer;
        const char* first;
        const char* second;
    } cases[] = {
        {"FWVersion=V1.02;OPLVersion=1234 CODE=00001\r\n", "FWVersion=V1.02", "OPLVersion=1234"},
        {"  SleepMode=15  CODE=00200\r\n", "SleepMode=15", "SleepMode=15"},
        {" a ; ;b ;  CODE=00200\r\n", "a", "b"},
        {"NoEquals CODE=00200\r\n", "NoEquals", "NoEquals"},
        {"CODE=00200\r\n", "", ""},
        {"VeryLongFirstItemName=1;x CODE=00200\r\n", "VeryLongFirstIt", "x"},
        {"HostName=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 CODE=00602\r\n", "HostName=ABCDEF",
         "HostName=ABCDEFGHIJKLMNOPQRSTUV"},
        {"junk line\r\nTonerRemain=63 CODE=00300\r\n", "TonerRemain=63", "TonerRemain=63"},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.answer);
        ASSERT_EQ(p.texts.size(), 1u) << c.answer;
        EXPECT_EQ(p.texts[0].first, c.first) << c.answer;
        EXPECT_EQ(p.texts[0].second, c.second) << c.answer;
    }
}

// The second record must not take text from the first record's line.
TEST(ParseAnswer, EachRecordTakesOnlyItsOwnLine) {
    const Parsed p = Parse("A=1 CODE=00300\r\nB=2 CODE=00301\r\n");
    ASSERT_EQ(p.texts.size(), 2u);
    EXPECT_EQ(p.texts[1].first, "B=2");
}

// The second "CODE=" lies inside the first record's five code characters. Its own five characters
// are "\r\nabc", followed by "\r\n", so it forms a second record. That record must get empty text
// rather than text from the line before it.
TEST(ParseAnswer, AMarkerInsideTheCodeOfTheLineBeforeHasNoText) {
    const Parsed p = Parse("x=1 CODE=CODE=\r\nabc\r\n");
    ASSERT_EQ(p.codes.size(), 2u);
    EXPECT_EQ(p.texts[1].first, "");
}

// A fixed run of 2000 bytes precedes one valid line. Only that line yields a record, and the bytes
// after the last "\r\n" are ignored.
TEST(ParseAnswer, BinaryGarbageNeverCrashes) {
    std::string garbage;
    for (int i = 0; i < 2000; ++i) garbage += static_cast<char>((i * 7919) % 256);
    garbage += "x\r\nCODE=00001\r\n\xFF\xFE";
    EXPECT_EQ(Parse(garbage).codes, std::vector<int>{1});
}

}  // namespace
