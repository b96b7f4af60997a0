/*
 * Tests printersim::DecodeEscapes and EscapeForLog. Decoding turns backslash escapes (\r, \n, \t,
 * \0, \\, \{, \}, \xHH) and {text*count} repeats into raw bytes, and throws std::invalid_argument
 * on malformed text. EscapeForLog goes the other way, and the last case checks that every byte
 * value survives a round trip through both.
 */
#include "printer-sim/Escapes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

#include "support/TempDir.h"

namespace {

using printersim::DecodeEscapes;
using printersim::EscapeForLog;
using testsupport::Bytes;

struct DecodeCase {
    std::string text;
    std::string bytes;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.text;
}

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesTheBytes) {
    EXPECT_EQ(DecodeEscapes(GetParam().text), GetParam().bytes);
}

// Worked cases: "{AB*3}" repeats "AB" three times; "{\}*2}" repeats an escaped brace; in "{**2}"
// the last "*" is the separator, so "*" is repeated; a count of 0 leaves "[]"; empty text gives
// empty bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTest,
    testing::Values(DecodeCase{"Status=Ready CODE=10001", "Status=Ready CODE=10001"},
                    DecodeCase{R"(CODE=00001\r\n)", "CODE=00001\r\n"},
                    DecodeCase{R"(A\0B\t)", Bytes("A\0B\t")},
                    DecodeCase{R"(\x1b\x1BZ\xff)", "\x1b\x1bZ\xff"},
                    DecodeCase{R"(\\ \{ \})", R"(\ { })"}, DecodeCase{"{AB*3}", "ABABAB"},
                    DecodeCase{R"({\0*3}x)", Bytes("\0\0\0x")}, DecodeCase{R"({\}*2})", "}}"},
                    DecodeCase{"{**2}", "**"}, DecodeCase{"[{X*0}]", "[]"}, DecodeCase{"", ""}));

TEST(Decode, RepeatMakesOverLongAnswers) {
    // A repeat lets a scenario write a long answer compactly: 600 bytes of X before the record.
    EXPECT_EQ(DecodeEscapes("{X*600}CODE=00001"), std::string(600, 'X') + "CODE=00001");
}

class DecodeErrorTest : public testing::TestWithParam<std::string> {};

TEST_P(DecodeErrorTest, Throws) {
    EXPECT_THROW(DecodeEscapes(GetParam()), std::invalid_argument);
}

// Refused: a trailing backslash, an unknown escape, \x with one digit or a non-hex digit, an
// unclosed or star-less repeat, an empty, negative, trailing-junk or too large count (70000, and
// 20 bytes times 65536), a stray "}", and a nested repeat.
INSTANTIATE_TEST_SUITE_P(Cases, DecodeErrorTest,
                         testing::Values(R"(abc\)", R"(\q)", R"(\x4)", R"(\xG0)", "{X*3", "{X3}",
                                         "{X*}", "{X*-1}", "{X*70000}", "{X*3x}", "a}", "{{X*2}*2}",
                                         "{XXXXXXXXXXXXXXXXXXXX*65536}"));

struct LogCase {
    std::string bytes;
    std::string logged;
};

void PrintTo(const LogCase& c, std::ostream* os) {
    *os << c.logged;
}

class EscapeForLogTest : public testing::TestWithParam<LogCase> {};

TEST_P(EscapeForLogTest, Escapes) {
    EXPECT_EQ(EscapeForLog(GetParam().bytes), GetParam().logged);
}

// Plain printable text passes unchanged; ESC, 0x7F and 0x80 become uppercase \xHH, while CR, LF,
// TAB and NUL get named escapes; backslash and braces are escaped; a space at either end becomes
// \x20 while inner spaces stay.
INSTANTIATE_TEST_SUITE_P(Cases, EscapeForLogTest,
                         testing::Values(LogCase{"SleepMode=15;", "SleepMode=15;"},
                                         LogCase{"\x1BISOLATOR-AUTH?\r", R"(\x1BISOLATOR-AUTH?\r)"},
                                         LogCase{Bytes("a\0\n\t\x7F\x80"), R"(a\0\n\t\x7F\x80)"},
                                         LogCase{R"(\{})", R"(\\\{\})"},
                                         LogCase{" a b ", R"(\x20a b\x20)"}));

TEST(EscapeForLog, EveryByteReadsBack) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    // The trailing space also exercises the last-byte space escape; the find_first_of check proves
    // the output stays on one log line.
    all += ' ';
    const std::string logged = EscapeForLog(all);
    EXPECT_EQ(logged.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(DecodeEscapes(logged), all);
}

}  // namespace
