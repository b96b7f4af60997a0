/*
 * Checks the INI text helpers against what the Windows profile functions do with the same bytes. A
 * read goes through FindIniValue for the raw value and then CleanIniValue for trimming and
 * unquoting. A write is pure text in, text out through SetIniValue. CutCp936 and ParseIniInt cover
 * buffer cuts and integer reads. The read and write rules sit in parameterised tables whose
 * descriptions become test names. A seeded random test then writes into thousands of generated
 * files and checks that each write reads back and leaves every other key as it was.
 */
#include "platform/IniText.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include <optional>
#include <ostream>
#include <string>

namespace {

using platform::CleanIniValue;
using platform::CutCp936;
using platform::FindIniValue;
using platform::ParseIniInt;
using platform::SetIniValue;
using testsupport::Bytes;

// Readable test names from the cases' descriptions.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    // Keeps ASCII letters and digits and turns each run of other characters into one underscore,
    // because gtest accepts only letters, digits and underscores in parameter names. A leading run
    // adds nothing. For example, "UTF-8 mark: later sections read" becomes
    // "UTF_8_mark_later_sections_read". Two descriptions that reduce to the same name would clash
    // in gtest.
    std::string name;
    for (const char* p = info.param.name; *p; ++p) {
        if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')) {
            name += *p;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    return name;
}

// A missing key stays nullopt and a found one is cleaned. An empty value therefore stays distinct
// from an absent one.
std::optional<std::string> Read(std::string_view text, std::string_view section,
                                std::string_view key) {
    const auto raw = FindIniValue(text, section, key);
    if (!raw) return std::nullopt;
    return std::string(CleanIniValue(*raw));
}

// A nullopt in expected means the key must not be found at all.
struct ReadCase {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

// gtest finds this overload through argument lookup. On a failure it prints only the description
// instead of the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class IniRead : public testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FindsTheValueAWindowsReaderWould) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(Read(c.text, c.section, c.key), c.expected) << c.name;
}

// Blanks sit around the section name, the key and the value. The first two cases share this text.
const std::string kSpaced = "[ Sec ]\r\n  Key  =  Value  \r\n";

// Rules the table fixes: only a line starting with ';' after blanks is a comment, and '#' is not.
// One matching pair of outer quotes is removed after trimming. A UTF-8 byte-order mark sticks to
// the first header, so that section is never found. Only the first copy of a section is searched.
// A NUL ends the value.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    testing::Values(
        ReadCase{"names ignore case", kSpaced, "sec", "KEY", "Value"},
        ReadCase{"caller names lose outer spaces", kSpaced, " sec ", " key ", "Value"},
        ReadCase{"header without bracket", "[Sec\r\nk=1\r\n", "Sec", "k", "1"},
        ReadCase{"text after bracket ignored", "[Sec]junk\r\nk=1\r\n", "Sec", "k", "1"},
        ReadCase{"name ends at first bracket", "[a]b]\r\nk=1\r\n", "a", "k", "1"},
        ReadCase{"tab and vertical tab trimmed", "[\tS\v]\r\n\tk\v=\tv\v\r\n", "S", "k", "v"},
        ReadCase{"comment line", "[S]\r\n;k=v\r\n", "S", "k", std::nullopt},
        ReadCase{"indented comment", "[S]\r\n  ;k=v\r\n", "S", "k", std::nullopt},
        ReadCase{"hash is no comment", "[S]\r\n#k=v\r\n", "S", "#k", "v"},
        ReadCase{"semicolon inside value", "[S]\r\nk=v ;c\r\n", "S", "k", "v ;c"},
        ReadCase{"quotes removed inside blanks", "[S]\r\nk=  \"  x  \"  \r\n", "S", "k", "  x  "},
        ReadCase{"one pair of quotes", "[S]\r\nk=''x''\r\n", "S", "k", "'x'"},
        ReadCase{"mismatched quotes stay", "[S]\r\nk='x\"\r\n", "S", "k", "'x\""},
        ReadCase{"lone quote stays", "[S]\r\nk=\"\r\n", "S", "k", "\""},
        ReadCase{"empty value is not missing", "[S]\r\nk=\r\n", "S", "k", ""},
        ReadCase{"line without equals", "[S]\r\nk\r\n", "S", "k", std::nullopt},
        ReadCase{"first duplicate key wins", "[S]\r\nk=1\r\nk=2\r\n", "S", "k", "1"},
        ReadCase{"second copy of a section unseen", "[S]\r\na=1\r\n[T]\r\n[S]\r\nk=2\r\n", "S", "k",
                 std::nullopt},
        ReadCase{"lines before any header", "k=1\r\n[S]\r\n", "S", "k", std::nullopt},
        ReadCase{"key of another section", "[S]\r\n[T]\r\nk=1\r\n", "S", "k", std::nullopt},
        ReadCase{"LF line ends", "[S]\nk=1\n", "S", "k", "1"},
        ReadCase{"CR line ends", "[S]\rk=1\r", "S", "k", "1"},
        ReadCase{"last line without line end", "[S]\r\nk=1", "S", "k", "1"},
        ReadCase{"UTF-8 mark hides the first header", "\xEF\xBB\xBF[S]\r\nk=1\r\n", "S", "k",
                 std::nullopt},
        ReadCase{"UTF-8 mark: later sections read", "\xEF\xBB\xBF[S]\r\n[T]\r\nk=1\r\n", "T", "k",
                 "1"},
        ReadCase{"value cut at NUL", Bytes("[S]\r\nk=ab\0cd\r\n"), "S", "k", "ab"},
        ReadCase{"NUL elsewhere in the line", Bytes("[S]\r\nx\0y\r\nk=1\r\n"), "S", "k", "1"},
        ReadCase{"empty text", "", "S", "k", std::nullopt}),
    CaseName<ReadCase>);

// The second argument is the number of bytes allowed. A double-byte character that would cross it
// is dropped whole. With 4, "a" plus two characters keeps "a" and the first character, three
// bytes. With 2, only "a" is kept.
TEST(IniCut, CutsToTheBufferWithoutSplittingACharacter) {
    EXPECT_EQ(CutCp936("val1", 4), "val1");
    EXPECT_EQ(CutCp936("val1", 3), "val");
    EXPECT_EQ(CutCp936("val1", 0), "");
    const std::string twoChars = "a\xD6\xD0\xCE\xC4";  // "a" + two double-byte characters
    EXPECT_EQ(CutCp936(twoChars, 4), "a\xD6\xD0");
    EXPECT_EQ(CutCp936(twoChars, 2), "a");
    // Code page 936 has no four-byte form: a lead byte takes one trail byte, whatever it is.
    const std::string leadDigit = "a\x81\x30\x81\x30z";
    // The pair \x81\x30 counts as one character even though its trail is an ASCII digit. A limit
    // of 4 therefore keeps three bytes, and a limit of 2 keeps only "a".
    EXPECT_EQ(CutCp936(leadDigit, 4), "a\x81\x30");
    EXPECT_EQ(CutCp936(leadDigit, 2), "a");
    EXPECT_EQ(CutCp936("a\xD6", 2), "a\xD6");  // a lone lead byte at the end stays a byte
}

// These cases fix the following behaviour. A sign is allowed, and parsing stops at the first
// non-digit. Results wrap modulo 2^32, so 4294967297 gives 1 and 2147483648 gives INT_MIN. Only a
// lowercase 0x starts hex, so "0X1a" stops at X and gives 0.
TEST(IniInt, ReadsLikeTheWindowsIntegerRead) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"-1", -1},   {"+1", 1},   {"42abc", 42}, {"abc", 0},     {"4294967297", 1},
        {"0x1A", 26}, {"0X1a", 0}, {"7", 7},      {"-0x10", -16}, {"2147483648", -2147483647 - 1}};
    for (const auto& c : cases) EXPECT_EQ(ParseIniInt(c.text), c.expected) << c.text;
}

// before is the input text. after is the exact text expected back, byte for byte.
struct WriteCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class IniWrite : public testing::TestWithParam<WriteCase> {};

// The expected outputs show that a written line always ends in CRLF, even in an LF file, while
// untouched lines keep their own line ends.
TEST_P(IniWrite, ChangesOnlyWhatItMust) {
    const WriteCase& c = GetParam();
    EXPECT_EQ(SetIniValue(c.before, c.section, c.key, c.value), c.after) << c.name;
}

// Rules the table fixes: a new key goes right after the section's last key line, ahead of comments
// and blank lines. An updated line is rewritten as key=value, keeping the file's spelling of the
// key and dropping its blanks. The value keeps its own spaces. In the byte-order-mark case a
// second [S] is appended, because the first one is never seen.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    testing::Values(
        WriteCase{"new file", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
        WriteCase{"caller spaces dropped, value kept", "", " S ", " k ", " v ", "[S]\r\nk= v \r\n"},
        WriteCase{"new section appended without blank line", "[S1]\r\na=1\r\n", "S2", "b", "2",
                  "[S1]\r\na=1\r\n[S2]\r\nb=2\r\n"},
        WriteCase{"last line without newline gets one", "[S1]\r\na=1", "S2", "b", "2",
                  "[S1]\r\na=1\r\n[S2]\r\nb=2\r\n"},
        WriteCase{"new key after the last key, before comments and blanks",
                  "[S]\r\na=1\r\n; note\r\n\r\n[T]\r\n", "S", "b", "2",
                  "[S]\r\na=1\r\nb=2\r\n; note\r\n\r\n[T]\r\n"},
        WriteCase{"new key in a section without keys", "[S]\r\n; c\r\n[T]\r\n", "s", "b", "2",
                  "[S]\r\nb=2\r\n; c\r\n[T]\r\n"},
        WriteCase{"header as last line without newline", "[S]", "S", "b", "2", "[S]\r\nb=2\r\n"},
        WriteCase{"update keeps the key's spelling", "[S]\r\nTestKey=\r\n", "S", "TESTKEY", "x",
                  "[S]\r\nTestKey=x\r\n"},
        WriteCase{"update of an indented key", "[S]\r\n  Key  = old \r\nz=1\r\n", "S", "key", "new",
                  "[S]\r\nKey=new\r\nz=1\r\n"},
        WriteCase{"LF file keeps its LF lines", "[S]\na=1\nb=2\n", "S", "a", "9",
                  "[S]\na=9\r\nb=2\n"},
        WriteCase{"only the first duplicate changes", "[S]\r\nk=1\r\nk=2\r\n", "S", "k", "3",
                  "[S]\r\nk=3\r\nk=2\r\n"},
        WriteCase{"junk and NUL bytes stay", Bytes("\x01\x02\0[junk\r\n[S]\r\nk=1\r\n"), "S", "k",
                  "2", Bytes("\x01\x02\0[junk\r\n[S]\r\nk=2\r\n")},
        WriteCase{"section header without bracket", "[S\r\na=1\r\n", "S", "b", "2",
                  "[S\r\na=1\r\nb=2\r\n"},
        WriteCase{"UTF-8 mark: first header unseen, new section appended",
                  "\xEF\xBB\xBF[S]\r\na=1\r\n", "S", "a", "2",
                  "\xEF\xBB\xBF[S]\r\na=1\r\n[S]\r\na=2\r\n"}),
    CaseName<WriteCase>);

// Each write takes the previous output. Every new section must start right after the prior CRLF,
// so a blank separator line would show up here.
TEST(IniWriteSequence, ThreeNewSectionsInTurnLeaveNoBlankLines) {
    std::string text;
    for (const char* s : {"S1", "S2", "S3"}) text = SetIniValue(text, s, "k", "v");
    EXPECT_EQ(text, "[S1]\r\nk=v\r\n[S2]\r\nk=v\r\n[S3]\r\nk=v\r\n");
}

}  // namespace

namespace {

// Random files made of the pieces INI files are made of, and random writes into them: a write
// never fails, reads back, and changes no other key.
TEST(IniProperties, AWriteReadsBackAndLeavesEveryOtherKey) {
    // The pieces include odd headers, lines without a key or without a name, comments, quotes and
    // blanks. One line is built with an explicit length so its NUL survives. One key is
    // double-byte.
    const std::string lines[] = {"[S]",        "[s ]",  "[T", "[T]x", " [U]",
                                 "k=1",        "K = 2", "j=", "=",    ";k=3",
                                 "k",          "\"q\"", "",   " ",    std::string("\t\0junk", 6),
                                 "\xD6\xD0=x", "[",     "]"};
    const char* const ends[] = {"\r\n", "\n", "\r"};
    const char* const sections[] = {"S", "T", "U", "V"};
    const char* const keys[] = {"k", "j", "K", "new"};
    // The fixed seed and the linear congruential step give the same 5000 files on every run, so a
    // failure repeats. The shift drops the weak low bits before the modulo.
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        // Zero to eleven lines, so the empty file is covered too.
        const std::uint32_t count = next(12);
        for (std::uint32_t i = 0; i < count; ++i) {
            text += lines[next(std::size(lines))];
            // The last line may have no line end.
            if (i + 1 < count || next(3) != 0) text += ends[next(3)];
        }
        // "U" occurs only as " [U]", with a leading blank, and "new" never occurs in the pieces,
        // so writes to unseen sections and keys are covered.
        const char* section = sections[next(4)];
        const char* key = keys[next(4)];
        const std::string value = "v" + std::to_string(round);
        const std::string after = SetIniValue(text, section, key, value);
        // The raw value is compared, with no cleaning, because the written value holds no blanks
        // or quotes.
        const auto read = FindIniValue(after, section, key);
        ASSERT_TRUE(read) << testing::PrintToString(text);
        EXPECT_EQ(*read, value) << testing::PrintToString(text);
        for (const char* s : sections) {
            for (const char* k : keys) {
                // Skips the pair just written. The section matches after trimming, and the key
                // matches ignoring case, as in the reader's name rules. Every other pair must give
                // the same raw result before and after the write, absence included.
                if (platform::TrimSpaces(s) == section &&
                    std::string_view(k).size() == std::string_view(key).size() &&
                    std::equal(k, k + std::strlen(k), key,
                               [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
                    continue;
                }
                EXPECT_EQ(FindIniValue(after, s, k), FindIniValue(text, s, k))
                    << testing::PrintToString(text) << " wrote " << section << "/" << key
                    << " probed " << s << "/" << k;
            }
        }
    }
}

}  // namespace
