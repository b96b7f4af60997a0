// The server side: what src/printlog/server-schema.sql lets a recorder's login do.
#include <gtest/gtest.h>

#include "Forwarding.h"

namespace {

using namespace printlogtest;

// A fixed machine id, so repeated inserts meet the same key.
constexpr const char* kMachine = "00000000-0000-4000-8000-000000000001";

// A single row for kMachine with local id 1; tail adds a clause to the end.
std::string InsertRow(const std::string& tail = "") {
    return std::string("INSERT INTO printdoc_net (machine, local_id, 用户名) VALUES ('") +
           kMachine + "', 1, 'alice') " + tail;
}

TEST(ServerRole, TheRecordersLoginMayOnlyInsert) {
    const std::string db = Server().NewDatabase();
    PgAdmin recorder(Server().Socket(db, "recorder"));
    EXPECT_EQ(recorder.TryExec(InsertRow()), "");
    // How a retried forwarding meets the row it sent before.
    EXPECT_EQ(recorder.TryExec(InsertRow("ON CONFLICT DO NOTHING")), "");
    // 23505 is unique_violation: the same machine and local id are already stored.
    EXPECT_EQ(recorder.TryExec(InsertRow()), "23505");

    // Every statement here is refused with 42501, including an insert that sets received, so the
    // recorder's login can neither read the rows nor set that column.
    const char* const refused[] = {
        "SELECT * FROM printdoc_net",
        "SELECT count(*) FROM printdoc_net",
        "UPDATE printdoc_net SET 用户名 = 'mallory'",
        "DELETE FROM printdoc_net",
        "TRUNCATE printdoc_net",
        "COPY printdoc_net TO STDOUT",
        "INSERT INTO printdoc_net (machine, local_id, received) VALUES "
        "('00000000-0000-4000-8000-000000000002', 1, '2000-01-01')",
    };
    for (const char* sql : refused) {
        EXPECT_EQ(recorder.TryExec(sql), "42501") << sql;  // insufficient_privilege
    }
    // Forms of INSERT that read the table are refused too.
    for (const char* tail : {"ON CONFLICT (machine, local_id) DO NOTHING", "RETURNING *"}) {
        EXPECT_EQ(recorder.TryExec(InsertRow(tail)), "42501") << tail;
    }
    // Only the first insert's row is there; the refused statements changed nothing.
    EXPECT_EQ(Server().Admin(db).Query("SELECT machine, local_id, 用户名 FROM printdoc_net"),
              (Rows{{kMachine, "1", "alice"}}));
}

TEST(ServerRole, RunningTheSchemaAgainKeepsTheRowsAndTheGrants) {
    const std::string db = Server().NewDatabase();
    PgAdmin recorder(Server().Socket(db, "recorder"));
    ASSERT_EQ(recorder.TryExec(InsertRow()), "");
    // The schema runs a second time over a table that already holds a row.
    Server().Admin(db).Exec(testsupport::ReadFile(KMX_PRINTLOG_SOURCE "/server-schema.sql"));
    EXPECT_EQ(Server().Admin(db).Scalar("SELECT count(*) FROM printdoc_net"), "1");
    EXPECT_EQ(recorder.TryExec("SELECT * FROM printdoc_net"), "42501");
    // The recorder can still insert after the rerun, and its duplicate is ignored.
    EXPECT_EQ(recorder.TryExec(InsertRow("ON CONFLICT DO NOTHING")), "");
}

}  // namespace
