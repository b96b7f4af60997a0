/*
 * Turns the [Server] section of the configuration file into a ForwardConfig. ReadForwardConfig
 * returns nothing when there is no file path or no Connection value. Otherwise it makes the value
 * a libpq connection string and has CheckConnection parse it, throwing ServerError on a parse
 * failure or a password. It then reads the two time-outs, each falling back to its default outside
 * 100 to 600000 ms.
 */
#include "printlog/ForwardConfig.h"

#include <libpq-fe.h>

#include <memory>

#include "platform/ProfileStore.h"
#include "printlog/ServerError.h"

namespace printlog {
namespace {

constexpr std::string_view kSection = "Server";
// Time-outs outside this range are typing errors: the defaults hold instead.
constexpr std::chrono::milliseconds kMinTimeout{100};
constexpr std::chrono::milliseconds kMaxTimeout{600000};

std::chrono::milliseconds ReadTimeout(const platform::ProfileStore& profiles,
                                      const std::string& file, std::string_view key,
                                      std::chrono::milliseconds fallback) {
    const std::chrono::milliseconds value{profiles.ReadInt(file, kSection, key, 0)};
    // A missing key reads 0 and takes the fallback; 50 and 700000 do too, while 30000 is kept.
    return value >= kMinTimeout && value <= kMaxTimeout ? value : fallback;
}

// Refuses what libpq would refuse, and a password: the file may be readable by others.
void CheckConnection(const std::string& connection) {
    char* error = nullptr;
    const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
        PQconninfoParse(connection.c_str(), &error), &PQconninfoFree);
    if (!options) {
        const std::string message = error ? error : "out of memory";
        PQfreemem(error);
        // libpq's message without its trailing newlines; a null message is reported as out of
        // memory.
        throw ServerError("Connection: " + message.substr(0, message.find_last_not_of('\n') + 1));
    }
    // The option array ends at a null keyword; only a non-empty password value is refused.
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
        const std::string_view keyword = o->keyword;
        if ((keyword == "password" || keyword == "sslpassword") && o->val && *o->val) {
            throw ServerError("Connection holds a " + std::string(keyword) +
                              ": keep it in the password file (~/.pgpass) or the service file");
        }
    }
}

}  // namespace

std::string ConnectionString(std::string_view value) {
    // A value with '=' or a URI prefix is a full connection string; any other value is a service
    // name.
    if (value.find('=') != std::string_view::npos || value.starts_with("postgresql://") ||
        value.starts_with("postgres://")) {
        return std::string(value);
    }
    std::string quoted = "service='";
    for (const char c : value) {
        // Quotes and backslashes get a backslash: my'svc becomes service='my\'svc'.
        if (c == '\'' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '\'';
}

std::optional<ForwardConfig> ReadForwardConfig(const platform::ProfileStore& profiles,
                                               const std::string& file) {
    if (file.empty()) return std::nullopt;
    const std::string value =
        profiles.ReadString(file, kSection, "Connection", "", platform::ProfileStore::kUnlimited);
    if (value.empty()) return std::nullopt;
    ForwardConfig config;
    config.connection = ConnectionString(value);
    CheckConnection(config.connection);
    config.connectTimeout =
        ReadTimeout(profiles, file, "ConnectTimeoutMs", ForwardConfig::kConnectTimeout);
    config.statementTimeout =
        ReadTimeout(profiles, file, "StatementTimeoutMs", ForwardConfig::kStatementTimeout);
    return config;
}

}  // namespace printlog
