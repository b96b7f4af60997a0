// Forwards the rows of the local print log that are not yet on the server, oldest first.
// Exactly once: a batch goes in one server transaction whose rows are keyed by (machine,
// local id) and inserted with ON CONFLICT DO NOTHING, and is marked locally only after the
// server committed it. A run killed in between leaves the batch unmarked; the next run sends
// it again and the server keeps the rows it has. No local lock is held while the server is
// asked, so recordings beside a slow server wait for nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "printlog/ForwardConfig.h"

namespace printlog {

struct ForwardResult {
    std::int64_t forwarded = 0;  // rows committed on the server and marked by this run
    std::int64_t waiting = -1;   // rows still waiting afterwards, -1 when unknown
    std::string error;           // empty when every batch went through
};

class Forwarder {
  public:
    // At most this many rows per server transaction, so that a long backlog cannot outgrow
    // the statement time-out and block every later run.
    static constexpr int kBatchRows = 10000;

    Forwarder(std::string databaseFile, ForwardConfig config, std::chrono::milliseconds busyTimeout)
        : m_databaseFile(std::move(databaseFile)),
          m_config(std::move(config)),
          m_busyTimeout(busyTimeout) {}

    // Sends up to maxBatches batches; stops at the first failure, which leaves the rest
    // waiting. Connects only when a row waits.
    ForwardResult Forward(int maxBatches) const;

  private:
    std::string m_databaseFile;
    ForwardConfig m_config;
    std::chrono::milliseconds m_busyTimeout;
};

}  // namespace printlog
