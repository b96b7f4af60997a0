// The [*job] section: the driver's job state over time.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "printer-sim/Responder.h"
#include "printer-sim/ScenarioError.h"
#include "printer-sim/ScenarioParser.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using printersim::JobTimeline;
using printersim::ScenarioError;
using printersim::ScenarioParser;
using Period = JobTimeline::Period;

// Names each instantiated case by its name field, so a failure reads as, for example,
// Cases/JobSectionTest/Periods.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

struct JobCase {
    std::string name;
    std::string text;
    // Each Period is compared as {from, printing, sending}; an empty {} means that period leaves
    // the field unset.
    std::vector<Period> periods;
};

class JobSectionTest : public testing::TestWithParam<JobCase> {};

TEST_P(JobSectionTest, ReadsPeriods) {
    // ASSERT_TRUE stops the test before job is dereferenced when the text yields no timeline.
    const auto job = ScenarioParser::Parse(GetParam().text).Job();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->Periods(), GetParam().periods);
}

// Worked cases: keys before any "from" belong to a period at 0ms; a bare number is milliseconds
// (300 becomes 300ms) and 1s becomes 1000ms; the section header matches in any case and with
// padding, CRLF and padded keys are read, and a first "from = 6s" still leaves an empty 0ms period
// ahead of it; a section with only a comment gives one empty 0ms period.
INSTANTIATE_TEST_SUITE_P(
    Cases, JobSectionTest,
    testing::Values(JobCase{"AtStart", "[*job]\nprinting = 1\nsending = 0\n", {{0ms, true, false}}},
                    JobCase{
                        "Periods",
                        "[*job]\nfrom = 0\nprinting = 0\nfrom = 300ms\nprinting = 1\nsending = 1\n"
                        "from = 1s\nsending = 0\n",
                        {{0ms, false, {}}, {300ms, true, true}, {1000ms, {}, false}}},
                    JobCase{"LaterStartAnyCase",
                            "[ *JOB ]\r\nfrom = 6s\r\n  Sending=1  \r\n",
                            {{0ms, {}, {}}, {6000ms, {}, true}}},
                    JobCase{"Empty", "[*job]\n# nothing yet\n", {{0ms, {}, {}}}}),
    CaseName<JobCase>);

TEST(JobSection, SitsBesideAnswersAndIsOptional) {
    // The job section sits in the same text as a [*status] answer section, and Status? is still
    // answered from it.
    printersim::Responder printer(ScenarioParser::Parse(
        "[*job]\nprinting = 1\n[*status]\nreply = Status=Busy CODE=10002\\r\\n\n"));
    EXPECT_EQ(printer.Respond("Status?", false, 0ms).blocks,
              std::vector<std::string>{"Status=Busy CODE=10002\r\n"});
    // The timeline stays reachable through the Responder's scenario.
    EXPECT_TRUE(printer.scenario().Job());
    // Neither the built-in scenario nor one without the section has a timeline.
    EXPECT_FALSE(ScenarioParser::Parse("[Version?]\nreply = v\n").Job());
    EXPECT_FALSE(ScenarioParser::Default().Job());
}

// The demo's status answers and job state, on one timeline.
TEST(JobSection, DemoWalksThroughAJob) {
    // KMX_SIM_DEMO_SCENARIO_FILE is a compile-time path to the demo scenario.
    printersim::Responder printer(
        ScenarioParser::Parse(testsupport::ReadFile(KMX_SIM_DEMO_SCENARIO_FILE)));
    // 5999ms still gets the first code and 6s exactly gets the next, so a period takes effect from
    // its start time inclusive.
    const std::vector<std::pair<std::chrono::milliseconds, std::string>> statuses{
        {0ms, "10001"}, {5999ms, "10001"}, {6s, "44113"},
        {14s, "10209"}, {22s, "10023"},    {30s, "10001"}};
    for (const auto& [at, code] : statuses) {
        const auto blocks = printer.Respond("Status?", false, at).blocks;
        ASSERT_EQ(blocks.size(), 1u);
        // One result line, in the form the monitor reads.
        EXPECT_TRUE(blocks[0].ends_with(" CODE=" + code + "\r\n")) << blocks[0];
        // The only newline is the final byte, so the block is a single line.
        EXPECT_EQ(blocks[0].find('\n'), blocks[0].size() - 1) << blocks[0];
    }
    // At 6s printing turns on and sending is left unset; at 30s printing turns off again.
    const std::vector<Period> job{{0ms, false, false}, {6s, true, {}}, {30s, false, {}}};
    EXPECT_EQ(printer.scenario().Job()->Periods(), job);
}

struct JobErrorCase {
    std::string name;
    std::string text;
    int line;
    std::string words;  // part of the message
};

class JobErrorTest : public testing::TestWithParam<JobErrorCase> {};

TEST_P(JobErrorTest, NamesTheLine) {
    try {
        ScenarioParser::Parse(GetParam().text);
        FAIL() << "no error";
    } catch (const ScenarioError& error) {
        // The streamed what() shows the full message when the line number is wrong.
        EXPECT_EQ(error.line(), GetParam().line) << error.what();
        EXPECT_NE(std::string(error.what()).find(GetParam().words), std::string::npos)
            << error.what();
    }
}

// Refused: a key not known in [*job], including the bare word silence; a flag other than 0 or 1,
// or empty; a key set twice in one period; a "from" not strictly later (2s and 2000 are equal, and
// 0 after a value, since the 0ms period has already begun); an unreadable time; a second [*job]
// pointing back to its first line; a misspelt section whose message names [*job].
INSTANTIATE_TEST_SUITE_P(
    Cases, JobErrorTest,
    testing::Values(
        JobErrorCase{"UnknownKey", "[*job]\nreply = x\n", 2, "unknown key 'reply' in [*job]"},
        JobErrorCase{"Silence", "[*job]\nsilence\n", 2, "unknown key 'silence'"},
        JobErrorCase{"PrintingTwo", "[*job]\nprinting = 2\n", 2, "printing must be 0 or 1"},
        JobErrorCase{"SendingWord", "[*job]\nfrom = 1s\nsending = yes\n", 3,
                     "sending must be 0 or 1"},
        JobErrorCase{"NoValue", "[*job]\nprinting =\n", 2, "printing must be 0 or 1"},
        JobErrorCase{"SetTwice", "[*job]\nprinting = 1\nprinting = 0\n", 3, "already set"},
        JobErrorCase{"SameFrom", "[*job]\nfrom = 2s\nprinting = 1\nfrom = 2000\n", 4, "later"},
        JobErrorCase{"ZeroAfterValue", "[*job]\nprinting = 1\nfrom = 0\n", 3, "later"},
        JobErrorCase{"BadTime", "[*job]\nfrom = soon\n", 2, "time"},
        JobErrorCase{"SectionTwice", "[*job]\nprinting = 1\n[*job]\n", 3,
                     "already began at line 1"},
        JobErrorCase{"MisspeltSection", "[*jobs]\n", 1, "[*job]"}),
    CaseName<JobErrorCase>);

}  // namespace
