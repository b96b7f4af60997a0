/*
 * Sends waiting print-log rows to the server through Forwarder, with the settings
 * ReadForwardConfig gives and Recorder's busy timeout. ForwardAfterRecording uses the caller's
 * profile store, forwards one batch and swallows a refused configuration. RunForward reads the
 * file with a fresh ProfileStore and forwards batch after batch. It returns 0 with the counts on
 * out, or 1 with a message on err.
 */
#include "printlog/ForwardCommand.h"

#include <climits>
#include <ostream>

#include "platform/ProfileStore.h"
#include "printlog/ForwardConfig.h"
#include "printlog/Forwarder.h"
#include "printlog/Paths.h"
#include "printlog/Recorder.h"
#include "printlog/ServerError.h"

namespace printlog {
namespace {

constexpr const char* kProgram = "KMX4410RS_EXEPrintLog_NET";

}  // namespace

void ForwardAfterRecording(const platform::Folders& folders,
                           const platform::ProfileStore& profiles) {
    try {
        const std::optional<ForwardConfig> config =
            ReadForwardConfig(profiles, ServerConfigFile(folders));
        // No file path or no Connection value: nothing is forwarded.
        if (!config) return;
        // One batch: the driver's side should not wait for a long backlog; --forward takes it.
        Forwarder(DatabaseFile(folders), *config, Recorder::kBusyTimeout).Forward(1);
    } catch (const ServerError&) {
        // A refused configuration: the row is saved and waits.
    }
}

int RunForward(const platform::Folders& folders, std::ostream& out, std::ostream& err) {
    const std::string configFile = ServerConfigFile(folders);
    const std::string databaseFile = DatabaseFile(folders);
    if (configFile.empty() || databaseFile.empty()) {
        err << kProgram << ": no ProgramData folder under the root\n";
        return 1;
    }
    std::optional<ForwardConfig> config;
    try {
        config = ReadForwardConfig(platform::ProfileStore(), configFile);
    } catch (const ServerError& e) {
        err << kProgram << ": " << configFile << ": " << e.what() << '\n';
        return 1;
    }
    if (!config) {
        err << kProgram << ": no server: set Connection in section [Server] of " << configFile
            << '\n';
        return 1;
    }
    const ForwardResult result =
        Forwarder(databaseFile, *config, Recorder::kBusyTimeout).Forward(INT_MAX);
    if (!result.error.empty()) {
        err << kProgram << ": " << result.forwarded << " rows forwarded, then " << result.error
            << '\n';
        // A negative waiting count is left out of the message.
        if (result.waiting >= 0) err << result.waiting << " rows wait in " << databaseFile << '\n';
        return 1;
    }
    // An empty error is success, e.g. "12 rows forwarded, 0 waiting".
    out << result.forwarded << " rows forwarded, " << result.waiting << " waiting\n";
    return 0;
}

}  // namespace printlog
