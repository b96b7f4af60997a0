/*
 * Tests ScenarioParser::Parse, mostly through a Responder. It covers key syntax (spacing, case,
 * CRLF, comments), reply, append and block, how sequences end, delays, die-after, from periods,
 * escaped section names, and layering on the built-in scenario. Refusals must carry the line
 * number, and a seeded fuzz checks that every refusal names a line the input has.
 */
#include "printer-sim/ScenarioParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "printer-sim/Escapes.h"
#include "printer-sim/Responder.h"
#include "printer-sim/ScenarioError.h"

namespace {

using namespace std::chrono_literals;
using printersim::Responder;
using printersim::ScenarioError;
using printersim::ScenarioParser;
using Blocks = std::vector<std::string>;

// Asks over UDP and keeps only the blocks.
Blocks Ask(Responder& printer, const std::string& command,
           std::chrono::milliseconds elapsed = 0ms) {
    return printer.Respond(command, false, elapsed).blocks;
}

TEST(ScenarioParser, ReadsRepliesBlocksAndAppends) {
    // Worked: reply and append join into one block and block adds a second; passes = 1 sends the
    // extra on the first ask; padded keys, upper-case REPLY, a padded section name and a CRLF line
    // end are all read.
    Responder printer(
        ScenarioParser::Parse("base = none\r\n"
                              "passes = 1\n"
                              "# a comment\n"
                              "[Features?]\n"
                              "reply  = A CODE=00200\\r\\n\n"
                              "  append = B CODE=00201\\r\\n  \n"
                              "block  = extra\n"
                              "[ Padded? ]\n"
                              "REPLY=x\n"));
    EXPECT_EQ(Ask(printer, "Features?"), (Blocks{"A CODE=00200\r\nB CODE=00201\r\n", "extra"}));
    EXPECT_EQ(Ask(printer, "Padded?"), Blocks{"x"});
}

TEST(ScenarioParser, SequencesEndAsTold) {
    Responder printer(
        ScenarioParser::Parse("base = none\n"
                              "[Repeat?]\nreply = 1\nreply = 2\n"
                              "[Cycle?]\nreply = 1\nsilence\nreply = 3\nafter-last = cycle\n"
                              "[Once?]\nreply = 1\nafter-last = silence\n"));
    // Without after-last the last reply repeats (1, 2, 2); cycle wraps to the first reply, and a
    // silence step gives no blocks; after-last = silence gives nothing once the sequence ends.
    const std::vector<std::pair<std::string, Blocks>> expected{
        {"Repeat?", {"1"}}, {"Repeat?", {"2"}}, {"Repeat?", {"2"}}, {"Cycle?", {"1"}},
        {"Cycle?", {}},     {"Cycle?", {"3"}},  {"Cycle?", {"1"}},  {"Cycle?", {}},
        {"Once?", {"1"}},   {"Once?", {}},      {"Once?", {}}};
    for (const auto& [command, blocks] : expected) EXPECT_EQ(Ask(printer, command), blocks);
}

TEST(ScenarioParser, ReadsDelaysInMillisecondsOrSeconds) {
    Responder printer(ScenarioParser::Parse(
        "[Slow?]\nreply = a\ndelay = 250\nreply = b\ndelay = 2s\nreply = c\ndelay = 40ms\n"));
    EXPECT_EQ(printer.Respond("Slow?", false, 0ms).delay, 250ms);
    EXPECT_EQ(printer.Respond("Slow?", false, 0ms).delay, 2000ms);
    EXPECT_EQ(printer.Respond("Slow?", false, 0ms).delay, 40ms);
}

TEST(ScenarioParser, ReadsWhereThePrinterDies) {
    Responder printer(ScenarioParser::Parse(
        "[Dies?]\nreply = Status=Ready CODE=10001\\r\\n\ndie-after = 7\nsilence\ndie-after = 0\n"
        "[Lives?]\nreply = x\n"));
    EXPECT_EQ(printer.Respond("Dies?", false, 0ms).dieAfter, std::optional<std::size_t>(7));
    EXPECT_EQ(printer.Respond("Dies?", false, 0ms).dieAfter, std::optional<std::size_t>(0));
    EXPECT_EQ(printer.Respond("Lives?", false, 0ms).dieAfter, std::nullopt);
}

TEST(ScenarioParser, PeriodsFollowTheTimeSinceStart) {
    Responder printer(
        ScenarioParser::Parse("[*status]\n"
                              "from = 0s\nreply = Status=Ready CODE=10001\\r\\n\n"
                              "from = 5s\nreply = Status=Jam CODE=44113\\r\\n\n"
                              "from = 9000\nsilence\n"));
    // 4999ms is still in the first period and 5000ms starts the second; the bare 9000 is read as
    // milliseconds.
    EXPECT_EQ(Ask(printer, "Status?", 4999ms), Blocks{"Status=Ready CODE=10001\r\n"});
    EXPECT_EQ(Ask(printer, "CheckStatus?", 5000ms), Blocks{"Status=Jam CODE=44113\r\n"});
    EXPECT_EQ(Ask(printer, "GetStatus;", 9000ms), Blocks{});
}

TEST(ScenarioParser, EmptySectionIsSilent) {
    // Even with the built-in scenario underneath, an empty Version? section wins and answers
    // nothing.
    Responder printer(ScenarioParser::Parse("[Version?]\n"));
    EXPECT_EQ(Ask(printer, "Version?"), Blocks{});
}

TEST(ScenarioParser, EscapedSectionNamesMatchRawCommands) {
    // Section names are decoded like replies, so \x01 and \0 match raw bytes; the length 6 keeps
    // the NUL. [] matches the empty command.
    Responder printer(ScenarioParser::Parse("[\\x01Odd\\0;]\nreply = yes\n[]\nreply = empty\n"));
    EXPECT_EQ(Ask(printer, std::string("\x01Odd\0;", 6)), Blocks{"yes"});
    EXPECT_EQ(Ask(printer, ""), Blocks{"empty"});
}

TEST(ScenarioParser, BuildsOnTheDefaultUnlessBaseIsNone) {
    // Without a base line, the sections layer over the built-in scenario: the own Version? wins
    // and CancelJob? comes from underneath.
    Responder layered(ScenarioParser::Parse("[Version?]\nreply = mine\n"));
    EXPECT_EQ(Ask(layered, "Version?"), Blocks{"mine"});
    EXPECT_EQ(Ask(layered, "CancelJob?"), Blocks{"CODE=00001\r\n"});

    Responder alone(ScenarioParser::Parse("base = none\n[Version?]\nreply = mine\n"));
    EXPECT_EQ(Ask(alone, "CancelJob?"), Blocks{});
}

struct ErrorCase {
    std::string text;
    int line;
    std::string words;  // part of the message
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << printersim::EscapeForLog(c.text);
}

class ScenarioErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(ScenarioErrorTest, NamesTheLine) {
    try {
        ScenarioParser::Parse(GetParam().text);
        FAIL() << "no error";
    } catch (const ScenarioError& error) {
        EXPECT_EQ(error.line(), GetParam().line);
        EXPECT_NE(std::string(error.what()).find(GetParam().words), std::string::npos)
            << error.what();
        // The message must also begin with "line N".
        EXPECT_EQ(std::string(error.what()).rfind("line " + std::to_string(GetParam().line), 0),
                  0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScenarioErrorTest,
    testing::Values(ErrorCase{"[A]\nreply = x\nrepyl = y\n", 3, "unknown key 'repyl'"},
                    ErrorCase{"reply = x\n", 1, "inside a [section]"},
                    ErrorCase{"base = maybe\n", 1, "base must be"},
                    ErrorCase{"[A]\njust words\n", 2, "key = value"},
                    ErrorCase{"[A\n", 1, "end with ]"},
                    ErrorCase{"[*nope]\n", 1, "unknown section"},
                    ErrorCase{"[A]\n\n[B]\n[A]\n", 4, "already began at line 1"},
                    ErrorCase{"[A]\nreply = \\q\n", 2, "unknown escape"},
                    ErrorCase{"[\\xZZ]\n", 1, "hex"},
                    ErrorCase{"[A]\ndelay = 5\n", 2, "needs a reply or silence"},
                    ErrorCase{"[A]\nappend = x\n", 2, "needs a reply"},
                    ErrorCase{"[A]\nsilence\nblock = x\n", 3, "cannot follow silence"},
                    ErrorCase{"[A]\nsilence = x\n", 2, "no value"},
                    ErrorCase{"[A]\nreply = x\ndelay = soon\n", 3, "time"},
                    ErrorCase{"[A]\nreply = x\ndelay = 5min\n", 3, "time"},
                    ErrorCase{"[A]\nreply = x\ndelay = -1\n", 3, "time"},
                    ErrorCase{"[A]\nreply = x\ndelay = 99999999999\n", 3, "time"},
                    ErrorCase{"[A]\nfrom = 5s\nfrom = 5000\n", 3, "later"},
                    ErrorCase{"[A]\nreply = x\nfrom = 0\n", 3, "later"},
                    ErrorCase{"[A]\nreply = x\nafter-last = loop\n", 3, "after-last"},
                    ErrorCase{"[A]\ndie-after = 3\n", 2, "needs a reply or silence"},
                    ErrorCase{"[A]\nreply = x\ndie-after = -1\n", 3, "number of bytes"},
                    ErrorCase{"[A]\nreply = x\ndie-after =\n", 3, "number of bytes"}));

// Garbage either parses or is refused with the number of a line it has; nothing else.
TEST(ScenarioParser, RefusesGarbageByLine) {
    // The fixed seed makes the 2000 inputs the same on every run; the alphabet mixes scenario
    // syntax with letters of known keys.
    std::mt19937 random(4410);
    const std::string alphabet = "[]=*\\{}x0 \n\r#;?sreplyblockdelay";
    int refused = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int size = static_cast<int>(random() % 80);
        for (int i = 0; i < size; ++i) text += alphabet[random() % alphabet.size()];
        try {
            ScenarioParser::Parse(text);
        } catch (const ScenarioError& error) {
            ++refused;
            const std::string what = error.what();
            int line = 0;
            // Every refusal starts with "line N:", where N is at least 1 and at most the number of
            // newlines plus one.
            ASSERT_EQ(std::sscanf(what.c_str(), "line %d:", &line), 1) << what;
            EXPECT_GE(line, 1) << what;
            EXPECT_LE(line, static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1)
                << what;
        }
    }
    // At least one input must be refused, so the line checks above really ran.
    EXPECT_GT(refused, 0);
}

}  // namespace
