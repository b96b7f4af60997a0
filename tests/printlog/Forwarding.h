// What the forwarding tests share: jobs, a root that forwards, the rows on both sides, and a
// loopback listener that never answers.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "LogRoot.h"
#include "PgServer.h"
#include "Process.h"

namespace printlogtest {

inline std::string PrintSection(std::string_view body) {
    return "[PRINT]\r\n" + std::string(body);
}

// A job whose document name tells it apart.
inline std::string Job(const std::string& document) {
    return PrintSection("UserName=alice\r\nComputerName=PC-01\r\nstrDocmentName=" + document +
                        "\r\nstrPrintTime=2024-05-01 10:00:00\r\nPageNum=3\r\nCopies=2\r\n"
                        "PrintResult=OK\r\n");
}

inline const std::string kServerColumns =
    "用户名, 计算机名, 文件名, 打印时间, 打印页数, 打印份数, 打印结果";

// The root's rows, read beside recorders that are writing: waiting out their locks.
inline Rows LoggedRowsBesideWriters(const LogRoot& root) {
    TestDatabase db(root.Db());
    sqlite3_busy_timeout(db.Handle(), 5000);
    return db.Query(kSelectColumns);
}

// The forwarding copies of a root: (local id, forwarded) in id order; none before the first
// forwarding made the table.
inline Rows ForwardFlags(const LogRoot& root) {
    TestDatabase db(root.Db());
    if (db.Scalar("SELECT count(*) FROM sqlite_master WHERE name = 'PRINTDOC_NET_FORWARD'") ==
        "0") {
        return {};
    }
    return db.Query(
        "SELECT local_id, local_id <= (SELECT forwarded_through FROM PRINTDOC_NET_MACHINE) FROM "
        "PRINTDOC_NET_FORWARD ORDER BY local_id");
}

inline std::string MachineOf(const LogRoot& root) {
    return TestDatabase(root.Db()).Scalar("SELECT machine FROM PRINTDOC_NET_MACHINE");
}

// The seven values of one machine's rows on the server, in local id order.
inline Rows ServerRowsOf(const std::string& db, const std::string& machine) {
    return Server().Admin(db).Query("SELECT " + kServerColumns +
                                    " FROM printdoc_net WHERE machine = '" + machine +
                                    "' ORDER BY local_id");
}

// The root's rows on the server, or none when it never made its identifier.
inline Rows ServerRowsOf(const std::string& db, const LogRoot& root) {
    const std::string machine = MachineOf(root);
    return machine == "<none>" ? Rows{} : ServerRowsOf(db, machine);
}

inline std::chrono::milliseconds Elapsed(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 since);
}

// A root with the print log installed and forwarding to `connection`.
class ForwardingRoot : public LogRoot {
  public:
    explicit ForwardingRoot(const std::string& connection, const std::string& more = "") {
        InstallDatabase();
        WriteServerConfig(connection, more);
    }
    // Records one job; the recorder's exit code.
    int Record(const std::string& document) const {
        WriteSmd(Job(document));
        return RunRecorder(root());
    }
};

// A loopback port that takes connections into its backlog and never says a word: a server
// that hangs.
class SilentServer {
  public:
    SilentServer() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(m_fd, 64) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            throw std::runtime_error("cannot listen on a loopback port");
        }
        m_port = ntohs(addr.sin_port);
    }
    ~SilentServer() { ::close(m_fd); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string Connection() const {
        return "host=127.0.0.1 port=" + std::to_string(m_port) + " dbname=x user=recorder";
    }

  private:
    int m_fd = -1;
    int m_port = 0;
};

// Brings the shared server back up at the end of a test that stopped it, pass or fail.
class RestartServerAfterwards {
  public:
    RestartServerAfterwards() = default;
    ~RestartServerAfterwards() {
        try {
            Server().Start();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    RestartServerAfterwards(const RestartServerAfterwards&) = delete;
    RestartServerAfterwards& operator=(const RestartServerAfterwards&) = delete;
};

}  // namespace printlogtest
