// The job timeline played on a clock the test holds: no waiting, no timing.
#include "printer-sim/JobWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "printer-sim/ScenarioParser.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using printersim::JobWriter;
using testsupport::TempDir;

// The file before any write: Printing=0 under [DRVSPA], and an unrelated [Other] section that
// every rewrite must keep.
const std::string kBefore = "[DRVSPA]\r\nModel=KMX4410RS\r\nPrinting=0\r\n[Other]\r\nKeep=yes\r\n";

JobWriter::Clock::time_point Start() {
    // A fixed point one hour after the clock's epoch, so every time in the test is an exact offset
    // and no real clock is read.
    return JobWriter::Clock::time_point(1h);
}

JobWriter Writer(const std::string& file) {
    const auto job = printersim::ScenarioParser::Parse(
                         "[*job]\nfrom = 300ms\nprinting = 1\nsending = 1\n"
                         "from = 600ms\nsending = 0\nfrom = 900ms\nprinting = 0\n")
                         .Job();
    // Timeline: empty 0 to 300ms, printing and sending on at 300ms, sending off at 600ms, printing
    // off at 900ms.
    return JobWriter(*job, file, Start(), false);
}

TEST(JobWriter, WritesEachPeriodWhenItStartsAndKeepsTheRest) {
    TempDir dir;
    const std::string file = dir / "job.dat";
    testsupport::WriteFile(file, kBefore);
    JobWriter writer = Writer(file);

    writer.Advance(Start() + 299ms);  // the empty first period writes nothing
    EXPECT_EQ(testsupport::ReadFile(file), kBefore);
    // Wait returns the time until the next period starts; at 299.1ms the remaining 900us is still
    // reported as 1ms, not 0, so a caller sleeping that long cannot wake before the period begins.
    EXPECT_EQ(writer.Wait(Start() + 299ms), 1ms);
    EXPECT_EQ(writer.Wait(Start() + 299ms + 100us), 1ms);

    writer.Advance(Start() + 300ms);
    // Printing is rewritten in place, [Other] is kept, and a [DRVMSG] section carrying msgSending
    // is appended.
    EXPECT_EQ(testsupport::ReadFile(file),
              "[DRVSPA]\r\nModel=KMX4410RS\r\nPrinting=1\r\n[Other]\r\nKeep=yes\r\n"
              "[DRVMSG]\r\nmsgSending=1\r\n");
    // The next period starts at 600ms, 300ms away.
    EXPECT_EQ(writer.Wait(Start() + 300ms), 300ms);

    // Late: every period that has started by then is written.
    writer.Advance(Start() + 5s);
    EXPECT_EQ(testsupport::ReadFile(file),
              "[DRVSPA]\r\nModel=KMX4410RS\r\nPrinting=0\r\n[Other]\r\nKeep=yes\r\n"
              "[DRVMSG]\r\nmsgSending=0\r\n");
    // After the last period there is nothing left to wait for.
    EXPECT_EQ(writer.Wait(Start() + 5s), std::nullopt);
}

}  // namespace
