#include "setup/PrintLogTable.h"

#include <string>

#include "printlog/DatabaseError.h"
#include "printlog/Schema.h"

namespace setup {

int PrintLogColumns(const printlog::Database& db) {
    sqlite3_stmt* statement = nullptr;
    const std::string sql = std::string("PRAGMA table_info(") + printlog::kTable + ")";
    int code = sqlite3_prepare_v2(db.Handle(), sql.c_str(), -1, &statement, nullptr);
    if (code != SQLITE_OK) {
        throw printlog::DatabaseError::FromConnection(db.Handle(), code, "reading its tables");
    }
    int columns = 0;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) ++columns;
    // Finalized before the step result is checked, so the statement is also released on the error
    // path.
    sqlite3_finalize(statement);
    if (code != SQLITE_DONE) {
        throw printlog::DatabaseError::FromConnection(db.Handle(), code, "reading its tables");
    }
    return columns;
}

}  // namespace setup
