// The first-run tool makes the database and its table, which the recorder never does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "LogRoot.h"
#include "Process.h"

namespace {

using printlogtest::LogRoot;
using printlogtest::Rows;
using printlogtest::TestDatabase;

// The root is passed in an environment variable and stdout is discarded. The result is
// std::system's raw wait status, so the exit code is that value shifted right by 8.
int RunSetup(const std::string& root) {
    const std::string command =
        "KMX4410RS_ROOT='" + root + "' '" KMX_SETUP "' --no-autostart >/dev/null";
    return std::system(command.c_str());
}

TEST(SetupDatabase, MakesTheTableTheRecorderFills) {
    const LogRoot root;
    ASSERT_EQ(RunSetup(root.root()), 0);

    struct stat st {};
    ASSERT_EQ(::stat(root.Db().c_str(), &st), 0);
    // Only the owner may read or write the database file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    Rows columns =
        TestDatabase(root.Db()).Query("SELECT name, type FROM pragma_table_info('PRINTDOC_NET')");
    EXPECT_EQ(columns, (Rows{{"用户名", "TEXT"},
                             {"计算机名", "TEXT"},
                             {"文件名", "TEXT"},
                             {"打印时间", "TEXT"},
                             {"打印页数", "INTEGER"},
                             {"打印份数", "INTEGER"},
                             {"打印结果", "TEXT"}}));

    // The SMD file uses CRLF line ends; it sets only the user name and the page count.
    root.WriteSmd("[PRINT]\r\nUserName=u\r\nPageNum=2\r\n");
    EXPECT_EQ(printlogtest::RunRecorder(root.root()), 0);
    // Text fields that were not given are empty strings and 打印份数 is 0.
    EXPECT_EQ(root.LoggedRows(), (Rows{{"u", "", "", "", "2", "0", ""}}));
}

TEST(SetupDatabase, RunningItAgainKeepsTheRows) {
    const LogRoot root;
    ASSERT_EQ(RunSetup(root.root()), 0);
    root.WriteSmd("[PRINT]\r\nUserName=u\r\n");
    ASSERT_EQ(printlogtest::RunRecorder(root.root()), 0);
    ASSERT_EQ(RunSetup(root.root()), 0);
    EXPECT_EQ(root.LoggedRows().size(), 1u);
    // The second run left both the row and the file intact.
    EXPECT_EQ(root.Integrity(), "ok");
}

// A database someone else made keeps what it holds and gains the table; a file that is no
// database is left alone and named.
TEST(SetupDatabase, AnExistingFileIsKept) {
    const LogRoot root;
    ASSERT_EQ(RunSetup(root.root()), 0);
    // SQLite accepts an empty file as an empty database, so the table and row go into a database
    // that setup did not make.
    testsupport::WriteFile(root.Db(), "");
    TestDatabase(root.Db()).Exec("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x');");
    ASSERT_EQ(RunSetup(root.root()), 0);
    EXPECT_EQ(TestDatabase(root.Db()).Query("SELECT text FROM notes"), (Rows{{"x"}}));
    EXPECT_EQ(TestDatabase(root.Db()).Query("SELECT count(*) FROM PRINTDOC_NET"), (Rows{{"0"}}));

    testsupport::WriteFile(root.Db(), "not a database");
    // Shifting by 8 reads the exit code out of the wait status: setup exits with 1 and leaves the
    // file untouched.
    EXPECT_EQ(RunSetup(root.root()) >> 8, 1);
    EXPECT_EQ(testsupport::ReadFile(root.Db()), "not a database");
}

}  // namespace
