/*
 * Connects to a PostgreSQL server through libpq without ever blocking past a deadline, and runs
 * single statements on that connection. The constructor starts an asynchronous connect and drives
 * it with Wait until it succeeds, switches the connection to non-blocking sends, then sets the
 * server's statement_timeout through Execute. Execute sends text parameters, flushes, and collects
 * every result of the statement into one Result, throwing the first error only after all results
 * are drained. Wait polls the socket against one deadline per operation, and Failure wraps libpq's
 * last connection message into a ServerError.
 */
#include "printlog/ServerConnection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <memory>

#include "printlog/ServerError.h"

namespace printlog {
namespace {

// Past the server's own statement_timeout, so that its answer normally comes first.
constexpr std::chrono::milliseconds kAnswerGrace{1000};

// libpq messages end in a newline; trailing newlines and spaces are stripped so the text fits
// after a "step: " prefix, and a null message becomes empty.
std::string Trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

ServerConnection::ServerConnection(const ForwardConfig& config)
    : m_conn(nullptr, &PQfinish),
      m_connectTimeout(config.connectTimeout),
      m_statementTimeout(config.statementTimeout) {
    // Keywords after the expanded dbname override the file's: our data is UTF-8.
    const char* const keywords[] = {"application_name", "dbname", "client_encoding", nullptr};
    const char* const values[] = {"KMX4410RS_EXEPrintLog_NET", config.connection.c_str(), "UTF8",
                                  nullptr};
    const auto deadline = Clock::now() + m_connectTimeout;
    // The last argument, 1, makes libpq expand the connection string given as dbname, so that the
    // keywords after it override its settings.
    m_conn.reset(PQconnectStartParams(keywords, values, 1));
    if (!m_conn) throw ServerError("connect: out of memory");
    // The recorder has no terminal: notices would only land on the driver's side.
    PQsetNoticeProcessor(
        m_conn.get(), [](void*, const char*) {}, nullptr);
    // A bad status straight after the start means setup failed before any I/O, so there is nothing
    // to poll.
    if (PQstatus(m_conn.get()) == CONNECTION_BAD) throw Failure("connect");
    // Starting as WRITING makes the first pass wait for the socket to be writable, as a freshly
    // started connect needs.
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK) {
        if (state == PGRES_POLLING_FAILED) throw Failure("connect");
        // Every wait shares one deadline, so connectTimeout bounds the whole handshake, not each
        // round.
        Wait(state == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline, m_connectTimeout,
             "connect");
        state = PQconnectPoll(m_conn.get());
    }
    // Non-blocking sends, so that a large batch to a server that stopped reading times out too.
    if (PQsetnonblocking(m_conn.get(), 1) != 0) throw Failure("connect");
    // A statement_timeout given as a bare number is read in milliseconds: 30000 ms yields "SET
    // statement_timeout = 30000".
    Execute("SET statement_timeout = " + std::to_string(m_statementTimeout.count()));
}

ServerConnection::Result ServerConnection::Execute(const std::string& sql,
                                                   const std::vector<Value>& params) {
    // One deadline covers both sending and the answer; a 30000 ms statement timeout gives 31000 ms
    // in all.
    const auto deadline = Clock::now() + m_statementTimeout + kAnswerGrace;
    std::vector<const char*> values;
    values.reserve(params.size());
    // The pointers point into params, which outlive this call; nullopt becomes a null pointer,
    // which libpq sends as SQL NULL.
    for (const Value& p : params) values.push_back(p ? p->c_str() : nullptr);
    // Null types, lengths and formats leave the types to the server and send every parameter as
    // text; the final 0 asks for text results.
    if (!PQsendQueryParams(m_conn.get(), sql.c_str(), static_cast<int>(values.size()), nullptr,
                           values.data(), nullptr, nullptr, 0)) {
        throw Failure("send");
    }
    // On a non-blocking connection, PQflush returns 1 while data is still queued. Input is
    // consumed as well, so a server that answers early is not stalled writing to us.
    for (int pending; (pending = PQflush(m_conn.get())) != 0;) {
        if (pending < 0) throw Failure("send");
        Wait(POLLIN | POLLOUT, deadline, m_statementTimeout, "send");
        if (!PQconsumeInput(m_conn.get())) throw Failure("send");
    }

    Result result;
    std::optional<ServerError> error;
    for (;;) {
        // PQisBusy stays true until a whole result is buffered; each wait is followed by reading
        // more input.
        while (PQisBusy(m_conn.get())) {
            Wait(POLLIN, deadline, m_statementTimeout, "answer");
            if (!PQconsumeInput(m_conn.get())) throw Failure("answer");
        }
        const std::unique_ptr<PGresult, decltype(&PQclear)> answer(PQgetResult(m_conn.get()),
                                                                   &PQclear);
        // A null result marks the end of this statement's results. The loop must reach it before
        // the connection accepts the next query.
        if (!answer) break;
        const ExecStatusType status = PQresultStatus(answer.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // Only the first error is kept; later results are still drained so the connection
            // stays in step.
            if (!error) {
                const char* state = PQresultErrorField(answer.get(), PG_DIAG_SQLSTATE);
                const char* primary = PQresultErrorField(answer.get(), PG_DIAG_MESSAGE_PRIMARY);
                error.emplace(Trimmed(primary ? primary : PQresultErrorMessage(answer.get())),
                              state ? state : "");
            }
            continue;
        }
        // Columns and rows of every successful result are appended to the same Result.
        for (int c = 0; c < PQnfields(answer.get()); ++c) {
            result.columns.emplace_back(PQfname(answer.get(), c));
        }
        for (int r = 0; r < PQntuples(answer.get()); ++r) {
            auto& row = result.rows.emplace_back();
            for (int c = 0; c < PQnfields(answer.get()); ++c) {
                // NULL is kept apart from the empty text.
                if (PQgetisnull(answer.get(), r, c)) {
                    row.emplace_back(std::nullopt);
                } else {
                    row.emplace_back(
                        std::string(PQgetvalue(answer.get(), r, c),
                                    static_cast<std::size_t>(PQgetlength(answer.get(), r, c))));
                }
            }
        }
    }
    // The error is thrown only here, once the connection is idle again.
    if (error) throw *error;
    return result;
}

void ServerConnection::Wait(short events, Clock::time_point deadline,
                            std::chrono::milliseconds timeout, const char* step) const {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // duration_cast truncates, so less than 1 ms left counts as expired.
        if (left.count() <= 0) {
            throw ServerError(std::string(step) + ": no answer from the server within " +
                              std::to_string(timeout.count()) + " ms");
        }
        pollfd fd{PQsocket(m_conn.get()), events, 0};
        // A negative socket means the connection has none left to wait on.
        if (fd.fd < 0) throw Failure(step);
        // A return of 0 means the time ran out; the loop then throws at the deadline check. EINTR
        // retries with the time recomputed.
        const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
        if (ready > 0) return;
        if (ready < 0 && errno != EINTR) throw ServerError(std::string(step) + ": poll failed");
    }
}

// SQLSTATE stays empty: the failure comes from the connection, not from a server answer.
ServerError ServerConnection::Failure(const char* step) const {
    return ServerError(std::string(step) + ": " + Trimmed(PQerrorMessage(m_conn.get())));
}

}  // namespace printlog
