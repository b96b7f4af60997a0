// The forwarding state beside PRINTDOC_NET: made once, copies every row, marks by id.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <regex>

#include "LogRoot.h"
#include "printlog/Database.h"
#include "printlog/DatabaseError.h"
#include "printlog/ForwardState.h"

namespace {

using namespace std::chrono_literals;
using printlog::Database;
using printlog::ForwardRow;
using printlog::ForwardState;
using printlogtest::LogRoot;
using printlogtest::TestDatabase;

std::vector<std::int64_t> Ids(const std::vector<ForwardRow>& rows) {
    std::vector<std::int64_t> ids;
    for (const ForwardRow& row : rows) ids.push_back(row.localId);
    return ids;
}

// Writes through its own connection, as another program would. The seven values go in column
// order, with 3 pages and 2 copies.
void Insert(const LogRoot& root, const std::string& document) {
    TestDatabase(root.Db()).Exec("INSERT INTO PRINTDOC_NET VALUES ('u', 'c', '" + document +
                                 "', 't', 3, 2, 'OK')");
}

TEST(ForwardState, FirstPrepareCopiesTheRowsAndMakesOneIdentifier) {
    const LogRoot root;
    root.InstallDatabase();
    Insert(root, "a");
    Insert(root, "b");
    Database database(0ms);
    database.Open(root.Db());
    ForwardState state(database);
    state.Prepare();
    // The identifier has the shape of a random version 4 UUID: the pattern fixes the digit 4 and
    // one of 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(state.Machine(), std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-"
                                                             "[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << state.Machine();

    // Every later row is copied with it, by whoever inserts it.
    Insert(root, "c");
    // Row c was inserted after Prepare through another connection and still waits, so copying
    // happens whenever a row is inserted, not only during Prepare.
    const std::vector<ForwardRow> rows = state.Waiting(10);
    ASSERT_EQ(Ids(rows), (std::vector<std::int64_t>{1, 2, 3}));
    // Values keep the seven-column order: index 2 is the document name and index 4 the page count.
    EXPECT_EQ(rows[2].values[2], "c");
    EXPECT_EQ(rows[2].values[4], "3");

    // Prepared again: the same identifier, nothing copied twice.
    Database other(0ms);
    other.Open(root.Db());
    ForwardState again(other);
    again.Prepare();
    EXPECT_EQ(again.Machine(), state.Machine());
    // A second Prepare on another connection keeps the identifier and copies nothing again, so
    // three rows still wait.
    EXPECT_EQ(again.WaitingCount(), 3);

    EXPECT_EQ(Ids(state.Waiting(2)), (std::vector<std::int64_t>{1, 2}));
    // MarkForwarded takes the id through which rows count as sent: marking 2 leaves only 3
    // waiting.
    state.MarkForwarded(2);
    EXPECT_EQ(Ids(state.Waiting(10)), (std::vector<std::int64_t>{3}));
    // Ids are never given again, even after the newest copy is deleted.
    TestDatabase(root.Db()).Exec("DELETE FROM PRINTDOC_NET_FORWARD WHERE local_id = 3");
    Insert(root, "d");
    // Row d gets id 4 although 3 was deleted, so an id that was once used is not given out again.
    EXPECT_EQ(Ids(state.Waiting(10)), (std::vector<std::int64_t>{4}));
}

TEST(ForwardState, PrepareOnATableItCannotCopyChangesNothing) {
    // Each case leaves Prepare unable to set up copying: no PRINTDOC_NET, a table without the
    // result column, a view in its place, and a PRINTDOC_NET_MACHINE table with no identifier in
    // it.
    const std::vector<std::pair<const char*, std::function<void(const LogRoot&)>>> cases = {
        {"no table", [](const LogRoot& r) { r.InstallDatabase("CREATE TABLE other(x);"); }},
        {"table without 打印结果",
         [](const LogRoot& r) {
             r.InstallDatabase(
                 "CREATE TABLE PRINTDOC_NET (用户名 TEXT, 计算机名 TEXT, 文件名 TEXT, 打印时间 "
                 "TEXT, 打印页数 INTEGER, 打印份数 INTEGER);");
         }},
        {"PRINTDOC_NET is a view",
         [](const LogRoot& r) {
             r.InstallDatabase(printlogtest::SchemaSql() +
                               "ALTER TABLE PRINTDOC_NET RENAME TO jobs;"
                               "CREATE VIEW PRINTDOC_NET AS SELECT * FROM jobs;");
         }},
        {"an identifier lost",
         [](const LogRoot& r) {
             r.InstallDatabase();
             r.InstallDatabase("CREATE TABLE PRINTDOC_NET_MACHINE (machine TEXT NOT NULL);");
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        const LogRoot root;
        make(root);
        // The whole file is compared before and after, so a change anywhere in the database fails
        // the case.
        const std::string before = testsupport::ReadFile(root.Db());
        Database database(0ms);
        database.Open(root.Db());
        ForwardState state(database);
        EXPECT_THROW(state.Prepare(), printlog::DatabaseError);
        EXPECT_EQ(testsupport::ReadFile(root.Db()), before);
        // Autocommit being on means the throw left no transaction open on the connection.
        EXPECT_NE(sqlite3_get_autocommit(database.Handle()), 0);
    }
}

}  // namespace
