// A real PostgreSQL server for the forwarding tests, made by initdb in a temporary folder and
// run as an unprivileged user when the tests run as root. It listens on a Unix socket in that
// folder and on a free loopback port, has TLS on (a CA of its own), and is stopped with the
// object. The postmaster is started directly rather than through pg_ctl so that it can be
// tied to this process: it gets SIGQUIT when the test process dies, even from a crash.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TestDatabase.h"
#include "support/TempDir.h"

namespace printlogtest {

// A superuser session on one database of the test server.
class PgAdmin {
  public:
    explicit PgAdmin(const std::string& conninfo) : m_conn(PQconnectdb(conninfo.c_str())) {
        PQsetNoticeProcessor(
            m_conn, [](void*, const char*) {}, nullptr);
        if (PQstatus(m_conn) != CONNECTION_OK) {
            ADD_FAILURE() << "cannot connect: " << PQerrorMessage(m_conn);
        }
    }
    ~PgAdmin() { PQfinish(m_conn); }
    PgAdmin(const PgAdmin&) = delete;
    PgAdmin& operator=(const PgAdmin&) = delete;

    // The SQLSTATE of the failure, or "" when it went through.
    std::string TryExec(const std::string& sql) {
        const std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(m_conn, sql.c_str()),
                                                              &PQclear);
        const ExecStatusType s = PQresultStatus(r.get());
        if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK) return "";
        const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
        return state ? state : "?????";
    }
    void Exec(const std::string& sql) {
        EXPECT_EQ(TryExec(sql), "") << sql << ": " << PQerrorMessage(m_conn);
    }
    // Every row as texts, NULL as "<null>".
    Rows Query(const std::string& sql) {
        const std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(m_conn, sql.c_str()),
                                                              &PQclear);
        Rows rows;
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
            ADD_FAILURE() << sql << ": " << PQerrorMessage(m_conn);
            return rows;
        }
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            auto& row = rows.emplace_back();
            for (int j = 0; j < PQnfields(r.get()); ++j) {
                row.emplace_back(PQgetisnull(r.get(), i, j) ? "<null>" : PQgetvalue(r.get(), i, j));
            }
        }
        return rows;
    }
    std::string Scalar(const std::string& sql) {
        const Rows rows = Query(sql);
        return rows.empty() || rows[0].empty() ? "<none>" : rows[0][0];
    }

  private:
    PGconn* m_conn;
};

class PgServer {
  public:
    // The database that refuses connections without TLS.
    static constexpr const char* kTlsOnly = "tls_only";

    PgServer() {
        const passwd* user = ::geteuid() == 0 ? ::getpwnam("postgres") : nullptr;
        if (::geteuid() == 0 && !user) user = ::getpwnam("nobody");
        if (user) m_uid = user->pw_uid, m_gid = user->pw_gid;
        if (user && ::chown(m_dir.path().c_str(), m_uid, m_gid) != 0) {
            throw std::runtime_error("cannot hand " + m_dir.path() + " to the server's user");
        }
        m_port = FreeLoopbackPort();
        if (Spawn({KMX_PG_BINDIR "/initdb", "-D", Data(), "-U", "postgres", "-A", "trust", "-E",
                   "UTF8", "--locale=C", "-N", "--no-instructions"},
                  false) != 0) {
            throw std::runtime_error("initdb failed:\n" + testsupport::ReadFile(Log()));
        }
        testsupport::WriteFile(Data() + "/pg_hba.conf",
                               "local all all trust\n"
                               "hostnossl tls_only all 127.0.0.1/32 reject\n"
                               "host all all 127.0.0.1/32 trust\n");
        MakeCertificates();
        Start();
        NewDatabase(kTlsOnly);
        Admin("postgres").Exec("CREATE ROLE recorder LOGIN IN ROLE printlog_recorder");
    }
    ~PgServer() { Stop(); }
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    void Start() {
        if (m_pid > 0) return;
        const std::string cert = m_dir / "server.crt";
        const std::string key = m_dir / "server.key";
        m_pid = SpawnAsync({KMX_PG_BINDIR "/postgres", "-D", Data(), "-k", m_dir.path(), "-h",
                            "127.0.0.1", "-p", std::to_string(m_port), "-c", "fsync=off", "-c",
                            "ssl=on", "-c", "ssl_cert_file=" + cert, "-c", "ssl_key_file=" + key},
                           true);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const std::string ping = Socket("postgres", "postgres") + " connect_timeout=2";
        while (PQping(ping.c_str()) != PQPING_OK) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid ||
                std::chrono::steady_clock::now() > deadline) {
                Stop();
                throw std::runtime_error(
                    "the test server did not start on 127.0.0.1:" + std::to_string(m_port) + ":\n" +
                    testsupport::ReadFile(Log()));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // A fast shutdown: sessions end, the socket goes away.
    void Stop() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGINT);
        int status = 0;
        for (int i = 0; i < 500 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (::waitpid(m_pid, &status, WNOHANG) == 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }

    int Port() const { return m_port; }
    std::string CaFile() const { return m_dir / "ca.crt"; }
    std::string OtherCaFile() const { return m_dir / "other-ca.crt"; }

    std::string Socket(const std::string& db, const std::string& user) const {
        return "host=" + m_dir.path() + " port=" + std::to_string(m_port) + " dbname=" + db +
               " user=" + user;
    }
    std::string Tcp(const std::string& db, const std::string& user) const {
        return "host=127.0.0.1 port=" + std::to_string(m_port) + " dbname=" + db + " user=" + user;
    }
    PgAdmin Admin(const std::string& db) const { return PgAdmin(Socket(db, "postgres")); }

    // A new database, with the print log's table when schema is set.
    std::string NewDatabase(std::string name = {}, bool schema = true) {
        if (name.empty()) name = "t" + std::to_string(++m_databases);
        Admin("postgres").Exec("CREATE DATABASE " + name);
        if (schema) {
            Admin(name).Exec(testsupport::ReadFile(KMX_PRINTLOG_SOURCE "/server-schema.sql"));
        }
        return name;
    }

  private:
    std::string Data() const { return m_dir / "data"; }
    std::string Log() const { return m_dir / "server.log"; }

    static int FreeLoopbackPort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
        ::close(fd);
        if (!ok) throw std::runtime_error("no free loopback port");
        return ntohs(addr.sin_port);
    }

    // A CA and a server certificate for 127.0.0.1 and localhost, and a CA that signed nothing.
    void MakeCertificates() {
        const std::string d = m_dir.path();
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
        testsupport::WriteFile(d + "/san.ext", "subjectAltName=DNS:localhost,IP:127.0.0.1\n");
        const std::string script =
            "(cd '" + d + "' && openssl req -x509" + ec +
            "-keyout ca.key -out ca.crt -days 2 -subj /CN=kmx-test-ca && openssl req -x509" + ec +
            "-keyout other-ca.key -out other-ca.crt -days 2 -subj /CN=kmx-other-ca && openssl req" +
            ec +
            "-keyout server.key -out server.csr -subj /CN=localhost && openssl x509 -req -in " +
            "server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out server.crt -days 2 " +
            "-extfile san.ext && chmod 600 server.key" +
            (m_uid >= 0 ? " && chown " + std::to_string(m_uid) + " server.key server.crt" : "") +
            ") >/dev/null 2>&1";
        if (std::system(script.c_str()) != 0) throw std::runtime_error("openssl failed in " + d);
    }

    // Runs a server program as the server's user, output to the log; its exit status.
    int Spawn(const std::vector<std::string>& args, bool dieWithUs) {
        const pid_t pid = SpawnAsync(args, dieWithUs);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    pid_t SpawnAsync(const std::vector<std::string>& args, bool dieWithUs) {
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int log = ::open(Log().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
            if (m_uid >= 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(m_gid) != 0 || ::setuid(m_uid) != 0)) {
                ::_exit(126);
            }
            // Set after the user switch, which clears it.
            if (dieWithUs && (::prctl(PR_SET_PDEATHSIG, SIGQUIT) != 0 || ::getppid() != parent)) {
                ::_exit(125);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(log);
        return pid;
    }

    testsupport::TempDir m_dir;
    int m_uid = -1;
    int m_gid = -1;
    int m_port = 0;
    pid_t m_pid = -1;
    int m_databases = 0;
};

// The one server of the test program, started on first use and stopped at its end.
inline PgServer& Server() {
    static PgServer server;
    return server;
}

}  // namespace printlogtest
