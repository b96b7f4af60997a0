// The real recorder in a temporary root: what lands in the database, and what does not.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "LogRoot.h"
#include "Process.h"
#include "platform/SingleInstance.h"

namespace {

using namespace std::chrono_literals;
using printlogtest::LogRoot;
using printlogtest::Process;
using printlogtest::Rows;
using printlogtest::RunRecorder;
using printlogtest::TestDatabase;

// Builds inputs with an exact number of characters, for example 259 copies of a two-byte code page
// 936 character.
std::string Repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

std::string PrintSection(std::string_view body) {
    return "[PRINT]\r\n" + std::string(body);
}

const std::string kJob = PrintSection(
    "UserName=alice\r\nComputerName=PC-01\r\nstrDocmentName=report.pdf\r\n"
    "strPrintTime=2024-05-01 10:00:00\r\nPageNum=3\r\nCopies=2\r\nPrintResult=OK\r\n");
// The expected row for kJob, in column order, with the page and copy counts read back as text.
const std::vector<std::string> kJobRow = {"alice", "PC-01", "report.pdf", "2024-05-01 10:00:00",
                                          "3",     "2",     "OK"};

// "文" and "张三" in code page 936.
constexpr std::string_view kWenCp936 = "\xCE\xC4";
constexpr std::string_view kZhangSanCp936 = "\xD5\xC5\xC8\xFD";

TEST(RecorderProcess, StoresTheValuesOfSectionPrint) {
    struct Case {
        const char* name;
        std::optional<std::string> smd;
        std::vector<std::string> row;
    };
    // A missing Copies key is stored as 0. With no SMD file at all, the recorder still adds a row
    // of empty texts and zeros. A 259-character name is stored whole, while 300 characters are cut
    // to 259, counted after decoding rather than as the file's two bytes per character.
    const std::vector<Case> cases = {
        {"every key", kJob, kJobRow},
        {"Copies missing",
         PrintSection("UserName=bob\r\nPageNum=3\r\n"),
         {"bob", "", "", "", "3", "0", ""}},
        {"no SMD file", std::nullopt, {"", "", "", "", "0", "0", ""}},
        {"Chinese names in code page 936",
         PrintSection("UserName=" + std::string(kZhangSanCp936) +
                      "\r\nstrDocmentName=" + Repeat(kWenCp936, 2) + ".docx\r\n"),
         {"张三", "", "文文.docx", "", "0", "0", ""}},
        {"document name of 259 characters",
         PrintSection("strDocmentName=" + Repeat(kWenCp936, 259) + "\r\n"),
         {"", "", Repeat("文", 259), "", "0", "0", ""}},
        {"document name of 300 characters",
         PrintSection("strDocmentName=" + Repeat(kWenCp936, 300) + "\r\n"),
         {"", "", Repeat("文", 259), "", "0", "0", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LogRoot root;
        if (c.smd) root.WriteSmd(*c.smd);
        root.InstallDatabase();
        EXPECT_EQ(RunRecorder(root.root()), 0);
        EXPECT_EQ(root.LoggedRows(), Rows{c.row});
    }
}

// What a person sees with the sqlite3 client: UTF-8 texts and, by the column types, integers.
TEST(RecorderProcess, ChineseNamesReadBackThroughTheSqliteClient) {
    const LogRoot root;
    root.WriteSmd(PrintSection("UserName=" + std::string(kZhangSanCp936) +
                               "\r\nstrDocmentName=\xCE\xC4\xB5\xB5.docx\r\nPageNum=3\r\n"));
    root.InstallDatabase();
    ASSERT_EQ(RunRecorder(root.root()), 0);

    // The sqlite3 command-line client reads the file on its own. typeof shows that the page count
    // is stored as an integer, not as text.
    const std::string command = "sqlite3 -separator '|' '" + root.Db() +
                                "' 'SELECT 用户名, 文件名, typeof(打印页数), 打印页数 FROM "
                                "PRINTDOC_NET'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe)) output += buf;
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(output, "张三|文档.docx|integer|3\n");
}

TEST(RecorderProcess, TwoStartsInARowAddTwoIdenticalRows) {
    const LogRoot root;
    root.WriteSmd(kJob);
    root.InstallDatabase();
    EXPECT_EQ(RunRecorder(root.root()), 0);
    EXPECT_EQ(RunRecorder(root.root()), 0);
    // Nothing is merged: the SMD file stays in place, is read again, and each run adds its own
    // row.
    EXPECT_EQ(root.LoggedRows(), (Rows{kJobRow, kJobRow}));
}

// The driver's side starts it without arguments: one it does not know records nothing.
TEST(RecorderProcess, AnUnknownArgumentRecordsNothing) {
    const LogRoot root;
    root.WriteSmd(kJob);
    root.InstallDatabase();
    // Each unknown argument still makes the recorder exit with 0, but no run adds a row.
    for (const char* arg : {"--install", "-list", "x"}) {
        EXPECT_EQ(RunRecorder(root.root(), {arg}), 0) << arg;
    }
    EXPECT_EQ(root.LoggedRows(), Rows{});
}

TEST(RecorderProcess, AStartWhileAnotherInstanceRunsRecordsNothing) {
    const LogRoot root;
    root.WriteSmd(kJob);
    root.InstallDatabase();
    {
        // While the test holds this instance object for the same root, a recorder start exits 0
        // without a row. Once the object is destroyed at the end of the block, the next start
        // records.
        const platform::SingleInstance first(root.root(), "KMX4410RS_EXEPrintLog_NET.DLL");
        ASSERT_FALSE(first.AlreadyExists());
        EXPECT_EQ(RunRecorder(root.root()), 0);
        EXPECT_TRUE(root.LoggedRows().empty());
    }
    EXPECT_EQ(RunRecorder(root.root()), 0);
    EXPECT_EQ(root.LoggedRows().size(), 1u);
}

// Captures whether the path exists, whether it is a folder, and its bytes if it is a regular file.
// Comparing two states therefore catches a file or folder being created as well as any byte
// changed.
struct FileState {
    bool exists;
    bool directory;
    std::string bytes;
    bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::string& path) {
    namespace fs = std::filesystem;
    return {fs::exists(path), fs::is_directory(path),
            fs::is_regular_file(path) ? testsupport::ReadFile(path) : std::string()};
}

TEST(RecorderProcess, ADatabaseItCannotUseGetsNoRowAndStaysAsItWas) {
    const std::string sevenColumns =
        "(用户名 TEXT, 计算机名 TEXT, 文件名 TEXT, 打印时间 TEXT, 打印页数 INTEGER, 打印份数 "
        "INTEGER, 打印结果 TEXT)";
    struct Case {
        const char* name;
        std::function<void(const LogRoot&)> make;
        bool sqliteFile;
    };
    // In the cases with sqliteFile set, the file is a valid SQLite database whose table is
    // missing, lacks a column, or is a view. In the rest, the path holds something else or
    // nothing, and the last case puts a file where the ProgramData folder would go.
    const std::vector<Case> cases = {
        {"no table", [](const LogRoot& r) { r.InstallDatabase("CREATE TABLE other(x);"); }, true},
        {"table without 打印结果",
         [](const LogRoot& r) {
             r.InstallDatabase(
                 "CREATE TABLE PRINTDOC_NET (用户名 TEXT, 计算机名 TEXT, 文件名 TEXT, 打印时间 "
                 "TEXT, 打印页数 INTEGER, 打印份数 INTEGER);");
         },
         true},
        {"PRINTDOC_NET is a view",
         [&](const LogRoot& r) {
             r.InstallDatabase("CREATE TABLE jobs " + sevenColumns +
                               "; CREATE VIEW PRINTDOC_NET AS SELECT * FROM jobs;");
         },
         true},
        {"empty file", [](const LogRoot& r) { testsupport::WriteFile(r.Db(), ""); }, false},
        {"short text file",
         [](const LogRoot& r) { testsupport::WriteFile(r.Db(), "not a database\n"); }, false},
        {"8 KiB of text",
         [](const LogRoot& r) { testsupport::WriteFile(r.Db(), std::string(8192, 'x')); }, false},
        {"missing file in its folder",
         [](const LogRoot& r) {
             std::filesystem::create_directories(std::filesystem::path(r.Db()).parent_path());
         },
         false},
        {"a folder in its place",
         [](const LogRoot& r) { std::filesystem::create_directories(r.Db()); }, false},
        {"no ProgramData folder",
         [](const LogRoot& r) { testsupport::WriteFile(r.root() + "/ProgramData", "x"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LogRoot root;
        root.WriteSmd(kJob);
        c.make(root);
        const FileState before = StateOf(root.Db());

        EXPECT_EQ(RunRecorder(root.root()), 0);

        // The recorder must exit with 0 and leave the path exactly as it was, creating neither a
        // file nor a folder.
        EXPECT_EQ(StateOf(root.Db()), before);
        // No journal file may be left beside the database.
        EXPECT_FALSE(std::filesystem::exists(root.Db() + "-journal"));
        // Same bytes: no row and nothing else written.
        if (c.sqliteFile) {
            EXPECT_EQ(root.Integrity(), "ok");
        }
    }
}

TEST(RecorderProcess, AReadOnlyOrUnreadableDatabaseGetsNoRow) {
    // File permission bits do not stop root, so the test cannot run as root.
    if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
    // 0444 makes the database read-only and 0000 makes it unreadable. The mode is set back to 0644
    // before the test reads the file.
    for (const mode_t mode : {0444, 0000}) {
        SCOPED_TRACE(mode);
        const LogRoot root;
        root.WriteSmd(kJob);
        root.InstallDatabase();
        const std::string before = testsupport::ReadFile(root.Db());
        ::chmod(root.Db().c_str(), mode);

        EXPECT_EQ(RunRecorder(root.root()), 0);

        ::chmod(root.Db().c_str(), 0644);
        EXPECT_EQ(testsupport::ReadFile(root.Db()), before);
        EXPECT_TRUE(root.LoggedRows().empty());
    }
}

TEST(RecorderProcess, WaitsForADatabaseLockedForAMoment) {
    struct Case {
        const char* name;
        const char* lock;
    };
    const Case cases[] = {
        {"another writer's exclusive transaction", "BEGIN EXCLUSIVE"},
        {"another writer's open transaction", "BEGIN IMMEDIATE"},
        // The recorder gets as far as its commit and waits there for the reader to leave.
        {"a reader in the middle of a read", "BEGIN; SELECT count(*) FROM PRINTDOC_NET"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LogRoot root;
        root.WriteSmd(kJob);
        root.InstallDatabase();
        TestDatabase other(root.Db());
        // The lock is held for a second while the recorder runs. The recorder must still be
        // running then, so it has to wait at least that long for the lock instead of failing at
        // once.
        other.Exec(c.lock);

        Process recorder(root.root(), {});
        std::this_thread::sleep_for(1s);
        EXPECT_TRUE(recorder.Running());
        other.Exec("COMMIT");

        // Once the COMMIT releases the lock, the same run finishes and adds exactly one row.
        EXPECT_EQ(recorder.Wait(), 0);
        EXPECT_EQ(root.LoggedRows(), Rows{kJobRow});
    }
}

TEST(RecorderProcess, GivesUpOnADatabaseStillLockedAfterTheBusyTimeOut) {
    const LogRoot root;
    root.WriteSmd(kJob);
    root.InstallDatabase();
    TestDatabase other(root.Db());
    // This lock is held for the whole run, so the recorder must give up on its own, still exit
    // with 0 and leave no row.
    other.Exec("BEGIN EXCLUSIVE");

    EXPECT_EQ(RunRecorder(root.root()), 0);

    other.Exec("ROLLBACK");
    EXPECT_TRUE(root.LoggedRows().empty());
    EXPECT_EQ(root.Integrity(), "ok");
}

TEST(RecorderProcess, AKillWhileItWaitsToCommitLeavesNoHalfRow) {
    const LogRoot root;
    root.WriteSmd(kJob);
    root.InstallDatabase();
    TestDatabase reader(root.Db());
    // An open read transaction keeps the recorder waiting at its commit, as the third case of the
    // previous test shows. The kill 500 ms later therefore lands before anything is committed.
    reader.Exec("BEGIN; SELECT count(*) FROM PRINTDOC_NET");

    Process recorder(root.root(), {});
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(recorder.Running());
    recorder.Kill();
    // The exit reported for SIGKILL is 128 + 9 = 137.
    EXPECT_EQ(recorder.Wait(), 128 + SIGKILL);
    reader.Exec("COMMIT");

    EXPECT_EQ(root.Integrity(), "ok");
    EXPECT_TRUE(root.LoggedRows().empty());
    // Nothing stays locked: the next job lands.
    EXPECT_EQ(RunRecorder(root.root()), 0);
    EXPECT_EQ(root.LoggedRows(), Rows{kJobRow});
}

TEST(RecorderProcess, KillsAtMomentsAcrossARunLeaveWholeRowsOrNone) {
    const LogRoot root;
    root.WriteSmd(kJob);
    root.InstallDatabase();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunRecorder(root.root()), 0);
    // One uninterrupted run is timed, and it leaves the first row, so the row count starts at 1.
    const auto runTime = std::chrono::steady_clock::now() - start;

    std::size_t rows = 1;
    constexpr int kRuns = 30;
    for (int i = 0; i < kRuns; ++i) {
        SCOPED_TRACE(i);
        Process recorder(root.root(), {});
        // Spread the kills from the start of a run to past its end.
        std::this_thread::sleep_for(runTime * i * 3 / (2 * kRuns));
        recorder.Kill();
        recorder.Wait();

        ASSERT_EQ(root.Integrity(), "ok");
        const Rows logged = root.LoggedRows();
        // Each killed run adds either no row or one whole row. For example, 4 rows before a kill
        // must become 4 or 5, and every row must still equal kJobRow.
        ASSERT_TRUE(logged.size() == rows || logged.size() == rows + 1) << logged.size();
        for (const auto& row : logged) ASSERT_EQ(row, kJobRow);
        rows = logged.size();
    }
}

}  // namespace
