// The suite's profile calls beside a driver that rewrites the file in place every couple of
// milliseconds, both as real processes (kmx4410rs-driver-sim). What nobody changes must
// never be lost or altered, and no read may miss a key that is always there; each side may
// lose its own key only to the race two writers without a shared lock always have.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

struct Counts {
    long writes = -1;
    long ownLost = -1;
    long watchedAltered = -1;
    long defaultReads = -1;
};

Counts ReadCounts(const std::string& path) {
    Counts c;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        if (std::fscanf(f, "writes=%ld own_lost=%ld watched_altered=%ld default_reads=%ld",
                        &c.writes, &c.ownLost, &c.watchedAltered, &c.defaultReads) != 4) {
            c = Counts{};
        }
        std::fclose(f);
    }
    return c;
}

// Starts the driver stand-in with its standard error in errFile.
pid_t Start(std::vector<std::string> args, const std::string& errFile) {
    args.insert(args.begin(), KMX_DRIVER_SIM);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) ::dup2(err, 2);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

int Finish(pid_t pid, bool stop) {
    if (stop) ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DriverBesideTest : public testing::TestWithParam<int> {};

TEST_P(DriverBesideTest, NothingUntouchedIsLostAndNoReadMissesAKey) {
    TempDir dir;
    const std::string file = dir / "KMX4410RS_SMD.DAT";
    std::string keep = "[KEEP]\r\n";
    for (int i = 1; i <= 20; ++i)
        keep += "Keep" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
    WriteFile(file, keep + "[DRVMSG]\r\nSTMreaddata=0\r\n[DRIVER]\r\nTick=0\r\n");

    const std::string pause = std::to_string(GetParam());
    const pid_t driver =
        Start({"--file", file, "--key", "DRIVER/Tick", "--watch", "KEEP", "--interval-us", "2000",
               "--pause-us", pause, "--stats", dir / "driver.txt"},
              dir / "driver.err");
    const pid_t suite =
        Start({"--file", file, "--key", "DRVMSG/msgCode", "--watch", "KEEP", "--suite", "--count",
               "1500", "--interval-us", "300", "--stats", dir / "suite.txt"},
              dir / "suite.err");
    const int suiteExit = Finish(suite, false);
    const int driverExit = Finish(driver, true);
    // Everything the two said, should any check below fail.
    SCOPED_TRACE("ours: " + ReadFile(dir / "suite.txt") + ReadFile(dir / "suite.err") +
                 "theirs: " + ReadFile(dir / "driver.txt") + ReadFile(dir / "driver.err"));
    ASSERT_EQ(suiteExit, 0);
    ASSERT_EQ(driverExit, 0);

    const Counts ours = ReadCounts(dir / "suite.txt");
    const Counts theirs = ReadCounts(dir / "driver.txt");
    EXPECT_EQ(ours.writes, 1500);
    EXPECT_GT(theirs.writes, 100);
    EXPECT_EQ(ours.watchedAltered, 0);
    EXPECT_EQ(ours.defaultReads, 0);
    EXPECT_EQ(theirs.watchedAltered, 0);
    EXPECT_EQ(theirs.defaultReads, 0);
    EXPECT_NE(ReadFile(file).find(keep), std::string::npos);
    // The race itself: a few in a thousand here, more on a loaded machine; never most.
    EXPECT_LT(ours.ownLost, ours.writes / 5);
    EXPECT_LT(theirs.ownLost, theirs.writes / 5);
}

// A driver that writes its file in one go, and one that pauses 3 ms in the middle of it.
INSTANTIATE_TEST_SUITE_P(Pause, DriverBesideTest, testing::Values(0, 3000),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param ? "PausingMidWrite" : "WritingInOneGo";
                         });

}  // namespace
