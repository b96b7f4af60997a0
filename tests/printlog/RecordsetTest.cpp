// The database steps one by one: each fails on its own, and only Update writes.
#include <gtest/gtest.h>

#include <chrono>

#include "LogRoot.h"
#include "printlog/Database.h"
#include "printlog/DatabaseError.h"
#include "printlog/Recordset.h"

namespace {

using namespace std::chrono_literals;
using printlog::Database;
using printlog::DatabaseError;
using printlog::Recordset;
using printlogtest::LogRoot;
using printlogtest::TestDatabase;

// Every test gets a fresh root whose database has the print log table plus an extra Note column
// defaulting to 'none', so unset-field defaults and ASCII case matching can be checked on a name
// that has case.
class RecordsetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root.InstallDatabase(printlogtest::SchemaSql() +
                             "ALTER TABLE PRINTDOC_NET ADD COLUMN Note TEXT DEFAULT 'none';");
    }
    // Reads through a second connection, so it counts only rows that reached the file, never a row
    // the recordset still holds.
    std::string Count() {
        return TestDatabase(root.Db()).Scalar("SELECT count(*) FROM PRINTDOC_NET");
    }

    LogRoot root;
};

TEST_F(RecordsetTest, StepsOutOfOrderFail) {
    // The argument is the busy time-out; zero here, because no other connection holds a lock.
    Database database(0ms);
    Recordset recordset(database);
    // The database is not open yet, so even a real table cannot be opened.
    EXPECT_THROW(recordset.Open("PRINTDOC_NET"), DatabaseError);
    database.Open(root.Db());
    EXPECT_THROW(recordset.Open("NO_SUCH_TABLE"), DatabaseError);
    recordset.Open("PRINTDOC_NET");
    // No AddNew yet, so there is no row to set a field on, although 用户名 is a column of the table.
    EXPECT_THROW(recordset.SetFieldValue("用户名", "x"), DatabaseError);
    EXPECT_THROW(recordset.Update(), DatabaseError);
    // Still "0": none of the refused steps wrote anything.
    EXPECT_EQ(Count(), "0");
}

TEST_F(RecordsetTest, SetFieldValueKnowsTheTablesFieldsInAnyAsciiCase) {
    Database database(0ms);
    database.Open(root.Db());
    Recordset recordset(database);
    recordset.Open("PRINTDOC_NET");
    recordset.AddNew();
    // "用户" is only the start of the column name 用户名, and a partial name is refused.
    EXPECT_THROW(recordset.SetFieldValue("用户", "x"), DatabaseError);
    EXPECT_NO_THROW(recordset.SetFieldValue("NOTE", "first"));
    // A second set of the same field replaces the first, so the one saved row holds "second".
    EXPECT_NO_THROW(recordset.SetFieldValue("note", "second"));
    recordset.Update();
    EXPECT_EQ(TestDatabase(root.Db()).Scalar("SELECT group_concat(Note) FROM PRINTDOC_NET"),
              "second");
}

// A pending row is lost to Close, to the next AddNew and to the recordset's destruction; only the
// row followed by Update is kept.
TEST_F(RecordsetTest, OnlyUpdateSavesTheNewRow) {
    Database database(0ms);
    database.Open(root.Db());
    {
        Recordset recordset(database);
        recordset.Open("PRINTDOC_NET");
        recordset.AddNew();
        recordset.SetFieldValue("用户名", "dropped by Close");
        recordset.Close();
        recordset.Open("PRINTDOC_NET");
        recordset.AddNew();
        recordset.SetFieldValue("用户名", "dropped by the next AddNew");
        recordset.AddNew();
        recordset.SetFieldValue("用户名", "saved");
        recordset.Update();
        recordset.AddNew();
        recordset.SetFieldValue("用户名", "dropped with the recordset");
    }
    // group_concat joins the names of all rows with commas, so "saved" alone means exactly one row
    // was written.
    EXPECT_EQ(TestDatabase(root.Db()).Scalar("SELECT group_concat(用户名) FROM PRINTDOC_NET"),
              "saved");
}

// "3" stored in the INTEGER column 打印页数 comes back as the integer 3, while "0042" in the TEXT
// column 文件名 keeps its leading zeros; the unset 打印份数 is NULL and the unset Note takes 'none'.
TEST_F(RecordsetTest, TextsTakeTheColumnTypesAndUnsetFieldsTheirDefaults) {
    Database database(0ms);
    database.Open(root.Db());
    Recordset recordset(database);
    recordset.Open("PRINTDOC_NET");
    recordset.AddNew();
    recordset.SetFieldValue("打印页数", "3");
    recordset.SetFieldValue("文件名", "0042");
    recordset.Update();
    EXPECT_EQ(TestDatabase(root.Db()).Query("SELECT typeof(打印页数), 打印页数, 文件名, "
                                            "typeof(打印份数), Note FROM PRINTDOC_NET"),
              (printlogtest::Rows{{"integer", "3", "0042", "null", "none"}}));
}

TEST_F(RecordsetTest, AFailedInsertIsRolledBackAndReleasesTheDatabase) {
    // The trigger aborts any insert whose Note is 'bad', so the failure happens inside Update's
    // own write.
    TestDatabase(root.Db()).Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON PRINTDOC_NET WHEN NEW.Note = 'bad' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    Database database(0ms);
    database.Open(root.Db());
    Recordset recordset(database);
    recordset.Open("PRINTDOC_NET");
    recordset.AddNew();
    recordset.SetFieldValue("Note", "bad");
    EXPECT_THROW(recordset.Update(), DatabaseError);

    // Nonzero means no transaction was left open on the recordset's connection after the failure.
    EXPECT_NE(sqlite3_get_autocommit(database.Handle()), 0);
    TestDatabase other(root.Db());
    // BEGIN IMMEDIATE needs the write lock; the other connection has no busy time-out, so it fails
    // at once if the lock is still held.
    EXPECT_EQ(other.TryExec("BEGIN IMMEDIATE; COMMIT"), SQLITE_OK);
    EXPECT_EQ(Count(), "0");
}

TEST_F(RecordsetTest, UpdateGivesUpWhenTheDatabaseStaysLockedPastTheBusyTimeOut) {
    Database database(100ms);
    database.Open(root.Db());
    Recordset recordset(database);
    recordset.Open("PRINTDOC_NET");
    TestDatabase other(root.Db());
    // The other connection takes the write lock before the recordset tries to write.
    other.Exec("BEGIN IMMEDIATE");
    recordset.AddNew();
    recordset.SetFieldValue("用户名", "late");
    try {
        recordset.Update();
        ADD_FAILURE() << "Update went through a locked database";
    } catch (const DatabaseError& e) {
        // Masking with 0xFF drops the extended part of the result code and leaves the primary
        // code.
        EXPECT_EQ(e.Code() & 0xFF, SQLITE_BUSY);
    }
    other.Exec("COMMIT");
    // The "late" row is not kept pending and sent again after the lock goes.
    EXPECT_EQ(Count(), "0");

    recordset.AddNew();
    recordset.SetFieldValue("用户名", "in time");
    EXPECT_NO_THROW(recordset.Update());
    // The same recordset still works after a failed Update.
    EXPECT_EQ(Count(), "1");
}

}  // namespace
