// One connection to the print-log server over libpq. Nothing blocks past the time-outs: the
// connect runs under its own deadline, and every statement under the server's
// statement_timeout and a deadline of ours a little later, for a server that stopped
// answering altogether. TLS is libpq's, as the connection string asks for it.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "printlog/ForwardConfig.h"
#include "printlog/ServerError.h"

struct pg_conn;

namespace printlog {

class ServerConnection {
  public:
    using Value = std::optional<std::string>;  // nullopt is NULL
    struct Result {
        std::vector<std::string> columns;
        std::vector<std::vector<Value>> rows;
    };

    // Connects and sets the statement time-out; throws ServerError.
    explicit ServerConnection(const ForwardConfig& config);
    ~ServerConnection() = default;
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Runs one statement with text parameters, in a transaction of its own unless one is open.
    // Throws ServerError; after a time-out the connection is of no further use.
    Result Execute(const std::string& sql, const std::vector<Value>& params = {});

  private:
    using Clock = std::chrono::steady_clock;

    // Waits until the socket is ready for `events`; throws when the deadline passes first.
    void Wait(short events, Clock::time_point deadline, std::chrono::milliseconds timeout,
              const char* step) const;
    ServerError Failure(const char* step) const;

    std::unique_ptr<pg_conn, void (*)(pg_conn*)> m_conn;
    std::chrono::milliseconds m_connectTimeout;
    std::chrono::milliseconds m_statementTimeout;
};

}  // namespace printlog
