// The install step: makes the database and its table, which the recorder never does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "LogRoot.h"
#include "Process.h"

namespace {

using printlogtest::LogRoot;
using printlogtest::Rows;
using printlogtest::TestDatabase;

// Runs install-db; with an empty argument it takes the root from KMX4410RS_ROOT.
int InstallDb(const std::string& envRoot, const std::string& argument) {
    // The root and the argument are each wrapped in single quotes for the shell, and the output is
    // thrown away. On POSIX, std::system returns a wait status, so a result of 0 means the script
    // exited normally with code 0.
    const std::string command = "KMX4410RS_ROOT='" + envRoot +
                                "' '" KMX_SCRIPTS "/install-db' " +
                                (argument.empty() ? "" : "'" + argument + "'") + " >/dev/null";
    return std::system(command.c_str());
}

TEST(InstallDb, MakesTheTableTheRecorderFills) {
    const LogRoot root;
    // The environment names a root that does not exist and the argument names the real one. The
    // database appearing under the real root shows that the argument takes precedence over
    // KMX4410RS_ROOT.
    ASSERT_EQ(InstallDb("/nonexistent-root", root.root()), 0);

    struct stat st {};
    ASSERT_EQ(::stat(root.Db().c_str(), &st), 0);
    // Only the permission bits are compared: the new file must be readable and writable by its
    // owner alone.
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

    // Only UserName and PageNum are given. The row shows each missing text stored as "" and the
    // missing Copies stored as 0, next to the given page count of 2.
    root.WriteSmd("[PRINT]\r\nUserName=u\r\nPageNum=2\r\n");
    EXPECT_EQ(printlogtest::RunRecorder(root.root()), 0);
    EXPECT_EQ(root.LoggedRows(), (Rows{{"u", "", "", "", "2", "0", ""}}));
}

TEST(InstallDb, RunningItAgainKeepsTheRows) {
    const LogRoot root;
    // An empty argument makes the script take the root from KMX4410RS_ROOT.
    ASSERT_EQ(InstallDb(root.root(), ""), 0);
    ASSERT_EQ(printlogtest::RunRecorder(root.root()), 0);
    // The second install runs on a database that already holds the recorder's row. It must leave
    // that one row and an intact file.
    ASSERT_EQ(InstallDb(root.root(), ""), 0);
    EXPECT_EQ(root.LoggedRows().size(), 1u);
    EXPECT_EQ(root.Integrity(), "ok");
}

}  // namespace
