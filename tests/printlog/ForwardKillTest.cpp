// A forwarding killed at any moment: afterwards every local row is on the server once.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <random>
#include <thread>

#include "Forwarding.h"

namespace {

using namespace std::chrono_literals;
using namespace printlogtest;

// What must hold between any two runs: every row on the server is the local row of the same
// id, and every row marked forwarded is on the server.
void ExpectServerAgreesWithTheMarks(const std::string& db, const LogRoot& root) {
    const Rows onServer = Server().Admin(db).Query("SELECT local_id, " + kServerColumns +
                                                   " FROM printdoc_net WHERE machine = '" +
                                                   MachineOf(root) + "' ORDER BY local_id");
    // The local copies of the rows the server has, and of those the mark claims.
    std::string ids = "0";
    for (const auto& row : onServer) ids += "," + row[0];
    const Rows local = TestDatabase(root.Db()).Query(
        "SELECT local_id, " + kServerColumns +
        " FROM PRINTDOC_NET_FORWARD WHERE local_id <= (SELECT forwarded_through FROM "
        "PRINTDOC_NET_MACHINE) OR local_id IN (" +
        ids + ") ORDER BY local_id");
    ASSERT_EQ(local, onServer);
}

std::int64_t Count(const std::string& db, const std::string& machine) {
    return std::stoll(Server().Admin(db).Scalar(
        "SELECT count(*) FROM printdoc_net WHERE machine = '" + machine + "'"));
}

TEST(ForwardKill, AKillBetweenTheServersCommitAndTheLocalMarkSendsNothingTwice) {
    const std::string db = Server().NewDatabase();
    // Three rows wait: recorded while the server could not be reached.
    const ForwardingRoot root(Server().Socket("no_such_db", "recorder"));
    for (const char* document : {"a", "b", "c"}) ASSERT_EQ(root.Record(document), 0);
    root.WriteServerConfig(Server().Socket(db, "recorder"));

    // Another writer holds the print log, so the mark waits after the server's commit.
    TestDatabase writer(root.Db());
    writer.Exec("BEGIN IMMEDIATE");
    Process forward(root.root(), {"--forward"});
    const auto start = std::chrono::steady_clock::now();
    while (Count(db, MachineOf(root)) < 3 && Elapsed(start) < 4s) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(Count(db, MachineOf(root)), 3);
    ASSERT_TRUE(forward.Running());
    forward.Kill();
    EXPECT_EQ(forward.Wait(), 128 + SIGKILL);
    writer.Exec("COMMIT");
    EXPECT_EQ(ForwardFlags(root), (Rows{{"1", "0"}, {"2", "0"}, {"3", "0"}}));

    Process retry(root.root(), {"--forward"});
    EXPECT_EQ(retry.Wait(), 0) << retry.Stderr();
    EXPECT_EQ(ServerRowsOf(db, root), root.LoggedRows());
    EXPECT_EQ(ForwardFlags(root), (Rows{{"1", "1"}, {"2", "1"}, {"3", "1"}}));
}

TEST(ForwardKill, KillsAtRandomMomentsLeaveEveryRowOnTheServerOnce) {
    const std::string db = Server().NewDatabase();
    const ForwardingRoot root(Server().Socket(db, "recorder"));
    const auto timed = [&](const std::vector<std::string>& args) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Process(root.root(), args).Wait(), 0);
        return Elapsed(start);
    };
    root.WriteSmd(Job("first"));
    const std::chrono::milliseconds recordTime = timed({});
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // From the start of a run to past its end.
    const auto someMoment = [&](std::chrono::milliseconds runTime) {
        return std::chrono::microseconds(std::uniform_int_distribution<std::int64_t>(
            0, std::chrono::microseconds(runTime).count() * 3 / 2)(random));
    };

    // Recordings, each forwarding what waits.
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        root.WriteSmd(Job("job" + std::to_string(i)));
        Process recorder(root.root(), {});
        std::this_thread::sleep_for(someMoment(recordTime));
        recorder.Kill();
        recorder.Wait();
        ExpectServerAgreesWithTheMarks(db, root);
        if (HasFatalFailure()) return;
    }

    // Backlogs of 300 rows, which go in one transaction or not at all.
    constexpr int kBacklog = 300;
    const auto addBacklog = [&] {
        TestDatabase writer(root.Db());
        writer.Exec("BEGIN");
        for (int i = 0; i < kBacklog; ++i) {
            writer.Exec("INSERT INTO PRINTDOC_NET VALUES ('bob', 'PC', 'row" + std::to_string(i) +
                        "', 't', 1, 1, 'OK')");
        }
        writer.Exec("COMMIT");
    };
    ASSERT_EQ(Process(root.root(), {"--forward"}).Wait(), 0);
    addBacklog();
    const std::chrono::milliseconds forwardTime = timed({"--forward"});
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        addBacklog();
        const std::int64_t before = Count(db, MachineOf(root));
        // Rows a killed run left behind make this one longer.
        const auto waiting = std::stoll(TestDatabase(root.Db()).Scalar(
            "SELECT count(*) FROM PRINTDOC_NET_FORWARD WHERE local_id > (SELECT "
            "forwarded_through FROM PRINTDOC_NET_MACHINE)"));
        Process forward(root.root(), {"--forward"});
        std::this_thread::sleep_for(someMoment(forwardTime * waiting / kBacklog));
        forward.Kill();
        forward.Wait();
        // Every waiting row fits in one batch: it went whole, or not at all.
        const std::int64_t after = Count(db, MachineOf(root));
        const auto local = static_cast<std::int64_t>(root.LoggedRows().size());
        ASSERT_TRUE(after == before || after == local) << before << " -> " << after;
        ExpectServerAgreesWithTheMarks(db, root);
        if (HasFatalFailure()) return;
    }

    Process last(root.root(), {"--forward"});
    EXPECT_EQ(last.Wait(), 0) << last.Stderr();
    EXPECT_EQ(ServerRowsOf(db, root), root.LoggedRows());
}

}  // namespace
