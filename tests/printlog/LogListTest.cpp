// The "--list [N]" reader: the table a person reads, and the rows it picks.
#include <gtest/gtest.h>

#include <filesystem>

#include "LogRoot.h"
#include "Process.h"
#include "printlog/LogList.h"
#include "printlog/TextTable.h"

namespace {

using printlogtest::LogRoot;
using printlogtest::Process;

TEST(TextTable, ChineseCharactersTakeTwoColumns) {
    struct Case {
        std::string_view text;
        std::size_t width;
    };
    const Case cases[] = {{"abc", 3},  {"张三", 4},     {"a张", 3}, {"e\u0301", 1},
                          {"\xFF", 1}, {"\xE5\xBC", 2}, {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(printlog::DisplayWidth(c.text), c.width) << c.text;
}

TEST(TextTable, FitCellCleansAndCutsToTheWidth) {
    struct Case {
        std::string_view text;
        std::size_t maxWidth;
        std::string_view cell;
    };
    // When a text is too wide, the cell keeps what fits and leaves one column for "…". "abcd" in 3
    // gives "ab…". "文档文档" in 4 gives "文…" (2 + 1), because a second 文 would need 5 columns. In 5
    // it gives "文档…". Tabs and newlines become spaces.
    const Case cases[] = {
        {"abc", 3, "abc"},        {"abcd", 3, "ab…"},       {"文档文档", 4, "文…"},
        {"文档文档", 5, "文档…"}, {"a\tb\nc", 10, "a b c"}, {"a\xFF", 10, "a\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printlog::FitCell(c.text, c.maxWidth), c.cell) << c.text << " in " << c.maxWidth;
    }
}

TEST(TextTable, ColumnsLineUpByDisplayWidth) {
    const std::string table =
        printlog::FormatTable({"用户名", "Pages"}, {{"张三", "3"}, {"alice", "12"}});
    // Each column is padded to its widest cell plus two spaces. "用户名" is 6 columns wide, so every
    // line's second column starts at column 8: "张三" (4) is followed by 4 spaces and "alice" (5) by
    // 3. The rule line has one dash per column of width. The last column gets no trailing padding.
    EXPECT_EQ(table,
              "用户名  Pages\n"
              "------  -----\n"
              "张三    3\n"
              "alice   12\n");
}

TEST(ParseRowCount, TakesAPositiveDecimalNumber) {
    // A null argument means no count was given, and the default is 20. Anything other than a plain
    // positive decimal is rejected, including a leading space, zero and a number too large for the
    // result.
    EXPECT_EQ(printlog::ParseRowCount(nullptr), 20);
    EXPECT_EQ(printlog::ParseRowCount("5"), 5);
    for (const char* bad : {"", "0", "-1", "5x", "x", " 5", "99999999999"}) {
        EXPECT_EQ(printlog::ParseRowCount(bad), std::nullopt) << bad;
    }
}

// The data lines of --list output: everything between the rule and the summary line.
std::vector<std::string> DataLines(const std::string& output) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Only text that ends in '\n' becomes a line; a trailing fragment without a newline is
    // dropped.
    for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(output.substr(start, end - start));
    }
    if (lines.size() < 3) return {};
    // The first two lines are the header and the rule, and the last is the summary. Output with
    // fewer than three lines has no data lines.
    return {lines.begin() + 2, lines.end() - 1};
}

TEST(ListOption, ShowsTheLastRowsOldestFirst) {
    const LogRoot root;
    root.InstallDatabase();
    {
        printlogtest::TestDatabase db(root.Db());
        for (int i = 1; i <= 25; ++i) {
            // The names are zero-padded (doc01 to doc25), so a substring search for "doc06" or
            // "doc25" can only match its own row, never doc2 inside doc25.
            db.Exec("INSERT INTO PRINTDOC_NET VALUES ('张三', 'PC', 'doc" +
                    std::string(i < 10 ? "0" : "") + std::to_string(i) + "', 't', 1, 1, 'OK')");
        }
    }
    struct Case {
        std::vector<std::string> args;
        std::string first, last;
        std::size_t count;
        std::string summary;
    };
    // With 25 rows, the default of 20 starts at row 25 − 20 + 1 = 6. A count of 3 shows doc23 to
    // doc25, and the extra argument is ignored. A count of 100 shows all 25 rows.
    const Case cases[] = {
        {{"--list"}, "doc06", "doc25", 20, "(20 of 25 rows)\n"},
        {{"--list", "3", "ignored"}, "doc23", "doc25", 3, "(3 of 25 rows)\n"},
        {{"--list", "100"}, "doc01", "doc25", 25, "(25 of 25 rows)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "default");
        Process list(root.root(), c.args);
        ASSERT_EQ(list.Wait(), 0) << list.Stderr();
        const std::string& out = list.Stdout();
        EXPECT_TRUE(
            out.starts_with("用户名  计算机名  文件名  打印时间  打印页数  打印份数  打印结果\n"))
            << out;
        EXPECT_TRUE(out.ends_with(c.summary)) << out;
        const std::vector<std::string> rows = DataLines(out);
        ASSERT_EQ(rows.size(), c.count);
        EXPECT_NE(rows.front().find(c.first), std::string::npos) << rows.front();
        EXPECT_NE(rows.back().find(c.last), std::string::npos) << rows.back();
    }
    // The reader wrote nothing.
    EXPECT_EQ(root.Integrity(), "ok");
    EXPECT_EQ(root.LoggedRows().size(), 25u);
}

TEST(ListOption, SaysWhyItCannotShowTheLog) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::optional<std::string> dbBytes;
    };
    // Every case must exit with 1, print nothing on stdout and give a reason on stderr. The third
    // case writes an empty file, so only the count "many" can be what is refused.
    const Case cases[] = {
        {"no database", {"--list"}, std::nullopt},
        {"not a database", {"--list"}, std::string("not a database\n")},
        {"a count that is not a number", {"--list", "many"}, std::string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LogRoot root;
        if (c.dbBytes) testsupport::WriteFile(root.Db(), *c.dbBytes);
        Process list(root.root(), c.args);
        EXPECT_EQ(list.Wait(), 1);
        EXPECT_EQ(list.Stdout(), "");
        EXPECT_NE(list.Stderr(), "");
        // The reader must neither create a missing database nor change the bytes of one it cannot
        // use.
        EXPECT_EQ(std::filesystem::exists(root.Db()), c.dbBytes.has_value());
        if (c.dbBytes) {
            EXPECT_EQ(testsupport::ReadFile(root.Db()), *c.dbBytes);
        }
    }
}

}  // namespace
