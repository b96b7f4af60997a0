// The real recorder forwarding to a real server: what arrives, and what waits when the server
// cannot take it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Forwarding.h"
#include "printlog/ForwardConfig.h"

namespace {

using namespace std::chrono_literals;
using namespace printlogtest;

std::string Repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// "文" and "张三" in code page 936.
constexpr std::string_view kWenCp936 = "\xCE\xC4";
constexpr std::string_view kZhangSanCp936 = "\xD5\xC5\xC8\xFD";

// One row saved with no configuration, then six sections: seven local rows that must arrive with
// the same values, under one machine with ids 1 to 7, and all marked forwarded.
TEST(Forward, EveryRecordingReachesTheServerOnceWithItsValues) {
    const std::string db = Server().NewDatabase();
    ForwardingRoot root(Server().Socket(db, "recorder"));
    // A row saved before any server was configured goes too, first.
    std::filesystem::remove(root.ServerConfig());
    ASSERT_EQ(root.Record("before.pdf"), 0);
    root.WriteServerConfig(Server().Socket(db, "recorder"));

    const std::string sections[] = {
        Job("report.pdf"),
        PrintSection("UserName=" + std::string(kZhangSanCp936) +
                     "\r\nstrDocmentName=" + Repeat(kWenCp936, 2) + ".docx\r\nPageNum=-1\r\n"),
        PrintSection("strDocmentName=" + Repeat(kWenCp936, 259) + "\r\nCopies=7\r\n"),
        PrintSection("strDocmentName=" + Repeat(kWenCp936, 300) + "\r\n"),
        // What an array literal or a careless query would mangle.
        PrintSection("UserName=NULL\r\nstrDocmentName=a \"b\" \\c {d,e} 'f'\r\n"),
        std::string(),
    };
    for (const std::string& section : sections) {
        root.WriteSmd(section);
        ASSERT_EQ(RunRecorder(root.root()), 0);
    }

    const Rows local = root.LoggedRows();
    // Seven rows: the one saved before the configuration, plus one for each section, the empty
    // section included.
    ASSERT_EQ(local.size(), 7u);
    EXPECT_EQ(local[3][2], Repeat("文", 259));
    // The 300-character name is stored cut to 259 characters, the same as the name that was
    // exactly 259 long.
    EXPECT_EQ(local[4][2], Repeat("文", 259));
    EXPECT_EQ(ServerRowsOf(db, root), local);
    // Page counts land in a bigint column. The UserName=NULL section arrives as text, so no user
    // name on the server is SQL NULL.
    EXPECT_EQ(Server().Admin(db).Query(
                  "SELECT count(DISTINCT machine), min(local_id), max(local_id), "
                  "pg_typeof(min(打印页数))::text, count(*) FILTER (WHERE 用户名 IS NULL) "
                  "FROM printdoc_net"),
              (Rows{{"1", "1", "7", "bigint", "0"}}));
    for (const auto& flags : ForwardFlags(root)) EXPECT_EQ(flags[1], "1") << flags[0];
}

TEST(Forward, ServerDownKeepsTheRowsAndTheyFollowInOrderOnceEach) {
    const std::string db = Server().NewDatabase();
    const ForwardingRoot root(Server().Socket(db, "recorder"));
    // Declared before Stop, so the server comes back even when an assertion ends the test early.
    const RestartServerAfterwards restart;

    Server().Stop();
    for (const char* document : {"doc1", "doc2", "doc3"}) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(root.Record(document), 0);
        // A stopped server must not stall a recording past the connect timeout.
        EXPECT_LT(Elapsed(start), printlog::ForwardConfig::kConnectTimeout);
    }
    EXPECT_EQ(ForwardFlags(root), (Rows{{"1", "0"}, {"2", "0"}, {"3", "0"}}));
    Process down(root.root(), {"--forward"});
    EXPECT_EQ(down.Wait(), 1);
    // --forward alone exits 1 and reports the backlog of three.
    EXPECT_NE(down.Stderr().find("3 rows wait"), std::string::npos) << down.Stderr();

    // The next recording takes the backlog along, oldest first.
    Server().Start();
    // This recording sends the three waiting rows along with its own, in id order.
    ASSERT_EQ(root.Record("doc4"), 0);
    EXPECT_EQ(ServerRowsOf(db, root), root.LoggedRows());

    // And so does --forward on its own.
    Server().Stop();
    ASSERT_EQ(root.Record("doc5"), 0);
    ASSERT_EQ(root.Record("doc6"), 0);
    Server().Start();
    Process forward(root.root(), {"--forward"});
    EXPECT_EQ(forward.Wait(), 0) << forward.Stderr();
    // Only doc5 and doc6 wait, so exactly two go. The second run finds nothing, which shows the
    // marks were saved.
    EXPECT_EQ(forward.Stdout(), "2 rows forwarded, 0 waiting\n");
    Process again(root.root(), {"--forward"});
    EXPECT_EQ(again.Wait(), 0) << again.Stderr();
    EXPECT_EQ(again.Stdout(), "0 rows forwarded, 0 waiting\n");

    const Rows local = root.LoggedRows();
    ASSERT_EQ(local.size(), 6u);
    for (std::size_t i = 0; i < local.size(); ++i) {
        EXPECT_EQ(local[i][2], "doc" + std::to_string(i + 1));
    }
    EXPECT_EQ(ServerRowsOf(db, root), local);
}

// Every failure, from refused logins to timeouts and TLS trouble, leaves the one row waiting and
// makes --forward exit 1. Pointing the configuration at the good database then sends the row and
// marks it.
TEST(Forward, FailuresLeaveTheRowWaitingUntilAServerTakesIt) {
    const std::string good = Server().NewDatabase();
    const std::string noTable = Server().NewDatabase({}, false);
    const std::string locked = Server().NewDatabase();
    PgAdmin lockHolder(Server().Socket(locked, "postgres"));
    // The open transaction keeps the table locked until the ROLLBACK at the end, so inserts into
    // that database wait out the statement timeout.
    lockHolder.Exec("BEGIN; LOCK TABLE printdoc_net IN ACCESS EXCLUSIVE MODE");
    const SilentServer silent;
    const std::string tls = Server().Tcp(PgServer::kTlsOnly, "recorder");

    struct Case {
        const char* name;
        std::string connection;
        std::string more;
        Rows flags;  // none when the configuration is refused before any forwarding
    };
    const Rows waiting = {{"1", "0"}};
    // The last two cases leave no flags because the configuration is refused before any
    // forwarding, so the copy table is never made.
    const Case cases[] = {
        {"login refused", Server().Socket(good, "nobody_here"), "", waiting},
        {"no such database", Server().Socket("no_such_db", "recorder"), "", waiting},
        {"table missing", Server().Socket(noTable, "recorder"), "", waiting},
        {"no answer to the connect", silent.Connection(), "ConnectTimeoutMs=400\r\n", waiting},
        {"table locked past the statement time-out", Server().Socket(locked, "recorder"),
         "StatementTimeoutMs=400\r\n", waiting},
        {"TLS with a CA that did not sign the server",
         tls + " sslmode=verify-full sslrootcert=" + Server().OtherCaFile(), "", waiting},
        {"no TLS where the server requires it", tls + " sslmode=disable", "", waiting},
        {"a password in the file", Server().Socket(good, "recorder") + " password=secret", "", {}},
        {"a connection string libpq cannot parse", "host=x port", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ForwardingRoot root(c.connection, c.more);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(root.Record("waits.pdf"), 0);
        // Within the time-outs of the case, with room for a loaded machine.
        EXPECT_LT(Elapsed(start), 3s);
        ASSERT_EQ(root.LoggedRows().size(), 1u);
        EXPECT_EQ(ForwardFlags(root), c.flags);

        Process forward(root.root(), {"--forward"});
        EXPECT_EQ(forward.Wait(), 1);
        EXPECT_NE(forward.Stderr(), "");

        root.WriteServerConfig(Server().Socket(good, "recorder"));
        Process retry(root.root(), {"--forward"});
        EXPECT_EQ(retry.Wait(), 0) << retry.Stderr();
        EXPECT_EQ(ServerRowsOf(good, root), root.LoggedRows());
        EXPECT_EQ(ForwardFlags(root), (Rows{{"1", "1"}}));
    }
    lockHolder.Exec("ROLLBACK");
    // After the rollback the locked database is empty, so the timed-out insert left nothing
    // behind.
    EXPECT_EQ(Server().Admin(locked).Scalar("SELECT count(*) FROM printdoc_net"), "0");
}

TEST(Forward, UsesTlsWhenTheConnectionAsksForIt) {
    // The server refuses this database to any connection without TLS.
    const ForwardingRoot root(Server().Tcp(PgServer::kTlsOnly, "recorder") +
                              " sslmode=verify-full sslrootcert=" + Server().CaFile());
    ASSERT_EQ(root.Record("secret.pdf"), 0);
    EXPECT_EQ(ServerRowsOf(PgServer::kTlsOnly, root), root.LoggedRows());
}

TEST(Forward, RowsOtherProgramsWroteGoTooAndBadValuesHoldNothingUp) {
    const std::string db = Server().NewDatabase();
    const ForwardingRoot root(Server().Socket(db, "recorder"));
    ASSERT_EQ(root.Record("first.pdf"), 0);
    // Values the server's types cannot hold as they are: bytes that are not UTF-8, a NUL,
    // numbers that are no integers.
    TestDatabase(root.Db()).Exec(
        "INSERT INTO PRINTDOC_NET VALUES (CAST(X'61FF62' AS TEXT), 'a' || char(0) || 'b', "
        "'doc', 't', 'many', 2.5, NULL);"
        "INSERT INTO PRINTDOC_NET VALUES ('bob', 'PC-02', 'by hand', 't', '4', 1, 'OK')");
    ASSERT_EQ(root.Record("last.pdf"), 0);

    Rows expected = root.LoggedRows();
    ASSERT_EQ(expected.size(), 4u);
    // Only the second row differs on the server. Text the server cannot hold gets U+FFFD in place
    // of the bad bytes, and page, copy and result values that do not fit become NULL. The text '4'
    // in the next row converts and passes as it is.
    expected[1] = {"a\uFFFDb", "a\uFFFDb", "doc", "t", "<null>", "<null>", "<null>"};
    EXPECT_EQ(ServerRowsOf(db, root), expected);
    // The local row keeps its original value; only the server's copy is changed.
    EXPECT_EQ(root.LoggedRows()[1][4], "many");
}

// The first recorder waits up to 3 s to connect to a server that never answers. A second job must
// still be saved in the meantime.
TEST(Forward, AJobArrivingWhileAnotherWaitsForTheServerIsRecorded) {
    const SilentServer silent;
    const ForwardingRoot root(silent.Connection(), "ConnectTimeoutMs=3000\r\n");
    root.WriteSmd(Job("first.pdf"));
    Process first(root.root(), {});
    const auto start = std::chrono::steady_clock::now();
    while (LoggedRowsBesideWriters(root).empty() && Elapsed(start) < 2s) {
        std::this_thread::sleep_for(10ms);
    }
    // Still running after its row appeared means it is inside the connect wait, not finished.
    ASSERT_TRUE(first.Running()) << "the first recorder did not wait for the server";

    root.WriteSmd(Job("second.pdf"));
    Process second(root.root(), {});
    while (LoggedRowsBesideWriters(root).size() < 2 && Elapsed(start) < 2s) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(LoggedRowsBesideWriters(root).size(), 2u);
    EXPECT_TRUE(first.Running());
    // Both exit 0 although the server never answers, so a failed forwarding does not fail the
    // recording.
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(second.Wait(), 0);
}

}  // namespace
