// Section [Server] of KMX4410RS_PRINTLOG.INI: the connection and the time-outs.
#include <gtest/gtest.h>

#include "LogRoot.h"
#include "platform/ProfileStore.h"
#include "printlog/ForwardConfig.h"
#include "printlog/ServerError.h"

namespace {

using namespace std::chrono_literals;
using printlog::ForwardConfig;

// Goes through ReadForwardConfig with a new ProfileStore, so each case reads the file exactly as
// written.
std::optional<ForwardConfig> Read(const printlogtest::LogRoot& root) {
    return printlog::ReadForwardConfig(platform::ProfileStore(), root.ServerConfig());
}

TEST(ForwardConfig, NoConnectionMeansNoForwarding) {
    // Three ways to have no connection: no file, an empty Connection value, and a Connection
    // outside [Server].
    for (const char* file : {"", "[Server]\r\nConnection=\r\n", "[Other]\r\nConnection=x=y\r\n"}) {
        SCOPED_TRACE(file);
        const printlogtest::LogRoot root;
        // The empty case stands for a missing file, so nothing is written for it.
        if (*file) testsupport::WriteFile(root.ServerConfig(), file);
        EXPECT_EQ(Read(root), std::nullopt);
    }
}

TEST(ForwardConfig, ReadsTheConnectionAndTheTimeOuts) {
    struct Case {
        std::string value;
        std::string more;
        std::string connection;
        std::chrono::milliseconds connectTimeout, statementTimeout;
    };
    // A value holding '=' or a URI passes unchanged. A bare word becomes a quoted service name,
    // and an inner quote is escaped with a backslash.
    const Case cases[] = {
        {"host=db.office dbname=printlog sslmode=verify-full", "",
         "host=db.office dbname=printlog sslmode=verify-full", 3000ms, 5000ms},
        {"postgresql://db.office/printlog", "", "postgresql://db.office/printlog", 3000ms, 5000ms},
        {"printlog", "", "service='printlog'", 3000ms, 5000ms},
        {"o'k", "", "service='o\\'k'", 3000ms, 5000ms},
        {"dbname=y", "ConnectTimeoutMs=500\r\nStatementTimeoutMs=20000\r\n", "dbname=y", 500ms,
         20000ms},
        // Out of range: the defaults hold.
        {"dbname=y", "ConnectTimeoutMs=0\r\nStatementTimeoutMs=-5\r\n", "dbname=y", 3000ms, 5000ms},
        {"dbname=y", "ConnectTimeoutMs=99\r\nStatementTimeoutMs=600001\r\n", "dbname=y", 3000ms,
         5000ms},
    };
    // The defaults are 3000 ms to connect and 5000 ms per statement. 500 and 20000 are taken,
    // while 0, -5, 99 and 600001 fall back to the defaults, so both ends of the accepted ranges
    // lie between those values.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value + " " + c.more);
        const printlogtest::LogRoot root;
        root.WriteServerConfig(c.value, c.more);
        const std::optional<ForwardConfig> config = Read(root);
        ASSERT_TRUE(config.has_value());
        EXPECT_EQ(config->connection, c.connection);
        EXPECT_EQ(config->connectTimeout, c.connectTimeout);
        EXPECT_EQ(config->statementTimeout, c.statementTimeout);
    }
}

TEST(ForwardConfig, RefusesAPasswordAndWhatLibpqCannotParse) {
    // A password is refused in any form: as a keyword, as sslpassword, or in a URI's user part. So
    // are a key without a value, an unclosed quote and an unknown key.
    for (const char* value :
         {"host=db password=secret", "postgresql://pc01:secret@db/printlog",
          "host=db sslpassword=key", "host=db port", "host='db", "host=db nonsense=1"}) {
        SCOPED_TRACE(value);
        const printlogtest::LogRoot root;
        root.WriteServerConfig(value);
        // The throw comes from reading the configuration alone; nothing is sent.
        EXPECT_THROW(Read(root), printlog::ServerError);
    }
}

}  // namespace
