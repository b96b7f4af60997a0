// "--list --server [N]" for an administrator, and what the server commands say when they
// cannot do their work.
#include <gtest/gtest.h>

#include <iterator>
#include <sstream>

#include "Forwarding.h"

namespace {

using namespace printlogtest;

// Text after the last newline is dropped, so only lines that end in '\n' are counted.
std::vector<std::string> Lines(const std::string& output) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(output.substr(start, end - start));
    }
    return lines;
}

// Each machine records three files in turn, a1 b1 a2 b2 a3 b3. Asking for 4 gives the last four of
// the six across both machines, between a header, an unchecked line and a closing count.
TEST(ServerList, ShowsTheLastRowsOfEveryMachineOldestFirst) {
    const std::string db = Server().NewDatabase();
    const ForwardingRoot a(Server().Socket(db, "recorder"));
    const ForwardingRoot b(Server().Socket(db, "recorder"));
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(a.Record("a" + std::to_string(i) + ".pdf"), 0);
        ASSERT_EQ(b.Record("b" + std::to_string(i) + ".pdf"), 0);
    }
    // The administrator's PC: the file names no login, each account brings its own.
    const LogRoot admin;
    const std::string withUser = Server().Socket(db, "nobody");
    // Cutting at the last " user=" leaves a connection with no login, so PGUSER in the child's
    // environment chooses the account.
    admin.WriteServerConfig(withUser.substr(0, withUser.rfind(" user=")));
    Process list(admin.root(), {"--list", "--server", "4"}, {{"PGUSER", "postgres"}});
    ASSERT_EQ(list.Wait(), 0) << list.Stderr();

    const std::vector<std::string> lines = Lines(list.Stdout());
    ASSERT_EQ(lines.size(), 7u) << list.Stdout();
    std::istringstream header(lines[0]);
    // The header is split at whitespace, so each column name must be a single word.
    const std::vector<std::string> columns{std::istream_iterator<std::string>(header), {}};
    EXPECT_EQ(columns, (std::vector<std::string>{"用户名", "计算机名", "文件名", "打印时间",
                                                 "打印页数", "打印份数", "打印结果", "machine",
                                                 "local_id", "received"}));
    const char* const expected[] = {"a2.pdf", "b2.pdf", "a3.pdf", "b3.pdf"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(lines[2 + i].find(expected[i]), std::string::npos) << lines[2 + i];
    }
    // The newest row, b3, must name b's machine.
    EXPECT_NE(lines[5].find(MachineOf(b)), std::string::npos) << lines[5];
    EXPECT_EQ(lines[6], "(4 of 6 rows)");
}

// Each case runs in a fresh root and must exit with 1, print nothing on stdout and give its reason
// on stderr.
TEST(ServerCommands, SayWhyTheyCannotDoTheirWork) {
    const std::string db = Server().NewDatabase();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::optional<std::string> connection;
    };
    const Case cases[] = {
        {"--forward without a server", {"--forward"}, std::nullopt},
        {"--forward without a print log", {"--forward"}, Server().Socket(db, "recorder")},
        {"--list --server without a server", {"--list", "--server"}, std::nullopt},
        {"--list --server as a recorder", {"--list", "--server"}, Server().Socket(db, "recorder")},
        {"--list --server with the server away",
         {"--list", "--server"},
         Server().Socket("no_such_db", "postgres")},
        {"--list --server with a count that is no number",
         {"--list", "--server", "many"},
         Server().Socket(db, "postgres")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LogRoot root;
        // A case without a connection gets no server configuration at all.
        if (c.connection) root.WriteServerConfig(*c.connection);
        Process run(root.root(), c.args);
        EXPECT_EQ(run.Wait(), 1);
        EXPECT_EQ(run.Stdout(), "");
        EXPECT_NE(run.Stderr(), "");
    }
}

}  // namespace
