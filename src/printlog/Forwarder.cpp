/*
 * Performs one forwarding run: it opens the database and prepares the state, then sends batches of
 * the oldest waiting rows until none are left, maxBatches is reached or a step fails. Each batch
 * is marked only after the server call returns, and the waiting count is read at the end.
 */
#include "printlog/Forwarder.h"

#include <optional>

#include "printlog/Database.h"
#include "printlog/DatabaseError.h"
#include "printlog/ForwardState.h"
#include "printlog/ServerBatch.h"
#include "printlog/ServerConnection.h"
#include "printlog/ServerError.h"

namespace printlog {

ForwardResult Forwarder::Forward(int maxBatches) const {
    ForwardResult result;
    Database database(m_busyTimeout);
    try {
        database.Open(m_databaseFile);
        ForwardState state(database);
        state.Prepare();
        try {
            std::optional<ServerConnection> server;
            for (int batch = 0; batch < maxBatches; ++batch) {
                const std::vector<ForwardRow> rows = state.Waiting(kBatchRows);
                if (rows.empty()) break;
                // The connection is opened only at the first non-empty batch and then reused.
                if (!server) server.emplace(m_config);
                server->Execute(kServerInsert, ServerInsertParams(state.Machine(), rows));
                // Reached only when Execute returned, so a failed batch stays unmarked and is sent
                // again next run.
                state.MarkForwarded(rows.back().localId);
                result.forwarded += static_cast<std::int64_t>(rows.size());
            }
        } catch (const ServerError& e) {
            result.error = std::string("server: ") + e.what();
        } catch (const DatabaseError& e) {
            result.error = std::string("print log: ") + e.what();
        }
        result.waiting = state.WaitingCount();
    } catch (const DatabaseError& e) {
        // Keeps the first error when WaitingCount fails after a batch error.
        if (result.error.empty()) result.error = std::string("print log: ") + e.what();
    }
    return result;
}

}  // namespace printlog
