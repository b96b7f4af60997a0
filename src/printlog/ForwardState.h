// What the print log keeps for forwarding, beside PRINTDOC_NET whose seven columns stay as
// they are: PRINTDOC_NET_FORWARD holds a copy of every row under a local id that never
// changes (AUTOINCREMENT, unlike the rowid of PRINTDOC_NET, which VACUUM may renumber); a
// trigger adds the copy in the same transaction as the row, whoever inserts it.
// PRINTDOC_NET_MACHINE holds the random identifier of this database, so that (machine, local
// id) names a row on the server for good, and the last local id known to be on the server.
// Batches are always the oldest waiting rows and ids only grow, so the rows on the server are
// exactly those up to that mark.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace printlog {

class Database;

// A row waiting for the server: texts as valid UTF-8 without NUL, numbers as decimal text,
// nullopt for NULL (and for a number column holding something that is not an integer).
struct ForwardRow {
    std::int64_t localId = 0;
    std::array<std::optional<std::string>, 7> values;
};

class ForwardState {
  public:
    explicit ForwardState(Database& database) : m_database(database) {}

    // Makes the tables, the trigger and the identifier the first time, in one transaction
    // that also copies the rows PRINTDOC_NET holds already; later it only reads the
    // identifier. Throws DatabaseError (no PRINTDOC_NET, a column missing, locked too long).
    void Prepare();
    // After Prepare: the identifier, as a UUID.
    const std::string& Machine() const { return m_machine; }

    // The oldest rows not yet on the server, at most `limit`, oldest first.
    std::vector<ForwardRow> Waiting(int limit) const;
    std::int64_t WaitingCount() const;
    // Marks every row up to lastLocalId as on the server.
    void MarkForwarded(std::int64_t lastLocalId);

  private:
    bool ReadMachine();
    void Create();

    Database& m_database;
    std::string m_machine;
};

}  // namespace printlog
