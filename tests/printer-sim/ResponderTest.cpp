/*
 * Tests printersim::Responder, which picks a reply for a command from a parsed scenario given the
 * transport and the elapsed time. The cases cover routing to exact sections and to the *status,
 * *settings, *isolator and *default sections, and each sequence advancing on its own. They also
 * cover the built-in scenario's answers and the shape of its first blocks, and extra blocks being
 * held for the last of repeated asks as set by passes.
 */
#include "printer-sim/Responder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "printer-sim/DefaultScenario.h"
#include "printer-sim/Escapes.h"
#include "printer-sim/ScenarioParser.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using printersim::Responder;
using printersim::ScenarioParser;
using Blocks = std::vector<std::string>;

// The request starts with ESC and ends with CR; the routing cases show it reaches [*isolator] only
// over USB.
const std::string kIsolatorRequest = "\x1BISOLATOR-AUTH?\r";

struct RouteCase {
    std::string command;
    bool usb;
    // Each section's reply is one word, so the expected single block names the section that
    // answered.
    std::string rule;  // the reply of the rule that should answer
};

void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << printersim::EscapeForLog(c.command) << (c.usb ? " over usb" : " over udp");
}

class RouteTest : public testing::TestWithParam<RouteCase> {};

TEST_P(RouteTest, PicksTheRule) {
    Responder printer(
        ScenarioParser::Parse("base = none\n"
                              "[Version?]\nreply = exact\n"
                              "[*status]\nreply = status\n"
                              "[*settings]\nreply = settings\n"
                              "[*default]\nreply = default\n"
                              "[*isolator]\nreply = isolator\n"
                              "[CheckStatus?]\nreply = own\n"));
    EXPECT_EQ(printer.Respond(GetParam().command, GetParam().usb, 0ms).blocks,
              Blocks{GetParam().rule});
}

// Worked routing: Status? and GetStatus; go to *status, but CheckStatus? has its own section,
// which wins; SleepMode=15; and a bare ";" go to *settings, while a trailing space sends it to
// *default; "version?" shows the match is case-sensitive; the empty command falls to *default; the
// isolator request goes to *default over UDP.
INSTANTIATE_TEST_SUITE_P(
    Cases, RouteTest,
    testing::Values(RouteCase{"Version?", false, "exact"}, RouteCase{"Version?", true, "exact"},
                    RouteCase{"Status?", false, "status"}, RouteCase{"GetStatus;", false, "status"},
                    RouteCase{"CheckStatus?", false, "own"},
                    RouteCase{"SleepMode=15;", false, "settings"}, RouteCase{";", true, "settings"},
                    RouteCase{"version?", false, "default"},
                    RouteCase{"SleepMode=15; ", false, "default"}, RouteCase{"", false, "default"},
                    RouteCase{kIsolatorRequest, true, "isolator"},
                    RouteCase{kIsolatorRequest, false, "default"}));

TEST(Responder, WithoutAFallbackUnknownCommandsGetSilence) {
    Responder printer(ScenarioParser::Parse("base = none\n[Version?]\nreply = v\n"));
    // Neither a query nor a setting finds a rule, and nothing falls back.
    EXPECT_EQ(printer.Respond("Other?", false, 0ms).blocks, Blocks{});
    EXPECT_EQ(printer.Respond("Set=1;", false, 0ms).blocks, Blocks{});
}

TEST(Responder, EachSequenceKeepsItsOwnPlace) {
    Responder printer(
        ScenarioParser::Parse("base = none\n"
                              "[A?]\nreply = a1\nreply = a2\n"
                              "[*status]\nreply = s1\nreply = s2\nreply = s3\n"
                              "from = 1s\nreply = late1\nreply = late2\n"));
    EXPECT_EQ(printer.Respond("A?", false, 0ms).blocks, Blocks{"a1"});
    EXPECT_EQ(printer.Respond("Status?", false, 0ms).blocks, Blocks{"s1"});
    // The three status commands share one sequence.
    EXPECT_EQ(printer.Respond("GetStatus;", false, 0ms).blocks, Blocks{"s2"});
    // The second A? goes over USB and still gets a2, so the sequence does not depend on the
    // transport.
    EXPECT_EQ(printer.Respond("A?", true, 0ms).blocks, Blocks{"a2"});
    // A new period starts its own sequence.
    EXPECT_EQ(printer.Respond("Status?", false, 1000ms).blocks, Blocks{"late1"});
    // Within the new period the sequence advances to late2.
    EXPECT_EQ(printer.Respond("Status?", false, 1500ms).blocks, Blocks{"late2"});
}

struct DefaultCase {
    std::string command;
    Blocks blocks;
};

void PrintTo(const DefaultCase& c, std::ostream* os) {
    *os << printersim::EscapeForLog(c.command);
}

class DefaultScenarioTest : public testing::TestWithParam<DefaultCase> {};

TEST_P(DefaultScenarioTest, AnswersLikeThePrinter) {
    // Asked three times, as the monitor asks: the last answer carries every block.
    Responder printer(ScenarioParser::Default());
    // These answers are discarded; the two asks only advance the repeat count.
    printer.Respond(GetParam().command, true, 0ms);
    printer.Respond(GetParam().command, true, 0ms);
    EXPECT_EQ(printer.Respond(GetParam().command, true, 0ms).blocks, GetParam().blocks);
}

// Built-in answers: queries give CODE records; CSICValues? and USBInfo? add a second Drain block;
// the job actions answer CODE=00001; the settings command and an unknown query each get a single
// CODE line of their own.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultScenarioTest,
    testing::Values(
        DefaultCase{"Version?", {"FWVersion=V1.02;OPLVersion=1234 CODE=00001\r\n"}},
        DefaultCase{"Features?",
                    {"SleepMode=15 CODE=00200\r\nCassettePaper=Lower CODE=00201\r\n"
                     "TonerOutError=Stop CODE=00202\r\nFeedOffset=-1.5 CODE=00203\r\n"
                     "ScanOffset=+0.3 CODE=00204\r\nInstalledMemory=64MB CODE=00205\r\n"
                     "AvailableMemory=48MB CODE=00206\r\n"}},
        DefaultCase{"SER.Features?",
                    {"TotalPages=12873 CODE=00400\r\nJamCounts=4 CODE=00401\r\n"
                     "GenuineTonerCount=3 CODE=00402\r\nNonGenuineTonerCount=0 CODE=00403\r\n"
                     "GenuineToner=Yes CODE=00404\r\n"}},
        DefaultCase{"CSICValues?",
                    {"TonerRemain=63 CODE=00300\r\nTonerPartNumber=TK-4410 CODE=00301\r\n"
                     "CSICSerial=CS4410-000123 CODE=00399\r\n",
                     "Drain=CSICValues\r\n"}},
        DefaultCase{"OPCValues?",
                    {"OPCRemain=88 CODE=00500\r\nOPCPartNumber=DK-4410 CODE=00501\r\n"}},
        DefaultCase{"USBInfo?",
                    {"RunPaperSource=Cassette CODE=00600\r\nRunPaperSize=A4 CODE=00601\r\n"
                     "HostName=KMX4410RS-OFFICE CODE=00602\r\nUsbID=0EFD:0097 CODE=00700\r\n"
                     "CommMode=HighSpeed CODE=00701\r\nModelID=KMX4410RS CODE=00702\r\n"
                     "ConFWDate=2026-03-14 CODE=00703\r\nEngFWVer=E1.07 CODE=00704\r\n"
                     "UsbSerial=KMX0097-4410 CODE=00799\r\n",
                     "Drain=USBInfo\r\n"}},
        DefaultCase{"Status?", {"Status=Ready CODE=10001\r\n"}},
        DefaultCase{"CheckStatus?", {"Status=Ready CODE=10001\r\n"}},
        DefaultCase{"GetStatus;", {"Status=Ready CODE=10001\r\n"}},
        DefaultCase{"CancelJob?", {"CODE=00001\r\n"}},
        DefaultCase{"ContinuePrint?", {"CODE=00001\r\n"}},
        DefaultCase{"RetryCurrentPage?", {"CODE=00001\r\n"}},
        DefaultCase{"MismatchPageAdd?", {"CODE=00001\r\n"}},
        DefaultCase{"MismatchPageDelete?", {"CODE=00001\r\n"}},
        DefaultCase{"SleepMode=15;", {"CODE=00020\r\n"}}, DefaultCase{"Bogus?", {"CODE=00019\r\n"}},
        DefaultCase{kIsolatorRequest, {"417730ABCDQVT123"}}));

// Each command is asked once over UDP; the first block must be at most 512 bytes and consist only
// of whole records: optional text ending in a space, CODE= with five digits, then CRLF. "X;" and
// "X" reach the settings and default rules.
TEST(DefaultScenario, FirstBlocksAreWholeRecordsWithinWhatTheMonitorReads) {
    Responder printer(ScenarioParser::Default());
    const std::regex record("([^\r\n]* )?CODE=[0-9]{5}\r\n");
    for (const char* command : {"Version?", "Features?", "SER.Features?", "CSICValues?",
                                "OPCValues?", "USBInfo?", "Status?", "CancelJob?", "X;", "X"}) {
        const Blocks blocks = printer.Respond(command, false, 0ms).blocks;
        ASSERT_FALSE(blocks.empty()) << command;
        EXPECT_LE(blocks.front().size(), 512u) << command;
        std::string rest = blocks.front();
        std::smatch match;
        // match_continuous anchors each search at the start of rest, so any stray byte ends the
        // loop and leaves rest non-empty.
        while (std::regex_search(rest, match, record, std::regex_constants::match_continuous)) {
            rest = match.suffix();
        }
        EXPECT_EQ(rest, "") << command;
    }
}

TEST(DefaultScenario, TheCopyableFileIsWhatIsBuiltIn) {
    // KMX_SIM_DEFAULT_SCENARIO_FILE must match DefaultScenarioText byte for byte.
    EXPECT_EQ(testsupport::ReadFile(KMX_SIM_DEFAULT_SCENARIO_FILE),
              printersim::DefaultScenarioText());
}

}  // namespace

namespace {

// Without passes, the extra block goes with every third consecutive ask: asks 1 and 2 get
// "answer", ask 3 adds "extra", and ask 4 starts a new count. With passes = 1 every ask carries
// it.
TEST(Responder, ExtraBlocksGoOutWithTheLastOfTheRepeatedCommands) {
    const struct {
        const char* scenario;
        std::vector<Blocks> expected;
    } cases[] = {
        {"base = none\n[Q?]\nreply = answer\nblock = extra\n",
         {{"answer"}, {"answer"}, {"answer", "extra"}, {"answer"}}},
        {"base = none\npasses = 1\n[Q?]\nreply = answer\nblock = extra\n",
         {{"answer", "extra"}, {"answer", "extra"}, {"answer", "extra"}, {"answer", "extra"}}},
    };
    for (const auto& c : cases) {
        Responder printer(ScenarioParser::Parse(c.scenario));
        for (const Blocks& expected : c.expected) {
            EXPECT_EQ(printer.Respond("Q?", false, 0ms).blocks, expected) << c.scenario;
        }
    }
    // Another command in between starts the count again.
    Responder printer(
        ScenarioParser::Parse("base = none\n[Q?]\nreply = a\nblock = x\n[R?]\nreply = r\n"));
    printer.Respond("Q?", false, 0ms);
    printer.Respond("Q?", false, 0ms);
    printer.Respond("R?", false, 0ms);
    // After R? the count restarts, so this is only the first Q? of a new run.
    EXPECT_EQ(printer.Respond("Q?", false, 0ms).blocks, Blocks{"a"});
}

TEST(Responder, PassesMustBeSmallPositiveNumbers) {
    // 0, 101, a word and a number with trailing letters are all refused.
    for (const char* bad : {"passes = 0\n", "passes = x\n", "passes = 101\n", "passes = 3x\n"}) {
        EXPECT_ANY_THROW(ScenarioParser::Parse(bad)) << bad;
    }
}

}  // namespace
