// Where the recorder forwards its rows: section [Server] of KMX4410RS_PRINTLOG.INI beside the
// database. Secrets stay where libpq keeps them (password file, service file, client
// certificates), never in this file.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class ProfileStore;
}

namespace printlog {

struct ForwardConfig {
    // A server that does not answer costs the driver's side no more than a few seconds.
    static constexpr std::chrono::milliseconds kConnectTimeout{3000};
    static constexpr std::chrono::milliseconds kStatementTimeout{5000};

    std::string connection;  // a libpq connection string
    std::chrono::milliseconds connectTimeout = kConnectTimeout;
    std::chrono::milliseconds statementTimeout = kStatementTimeout;
};

// The configuration, or nullopt when the file, the key or its value is missing: then nothing
// is forwarded. Throws ServerError for a Connection that libpq cannot parse or that holds a
// password.
std::optional<ForwardConfig> ReadForwardConfig(const platform::ProfileStore& profiles,
                                               const std::string& file);

// The connection string of a Connection value: a bare name is a service name.
std::string ConnectionString(std::string_view value);

}  // namespace printlog
