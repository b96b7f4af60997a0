// Looking at the print log's table in a database.
#pragma once

#include "printlog/Database.h"

namespace setup {

// The table's columns in an open database: 0 when it has no such table. Throws DatabaseError.
int PrintLogColumns(const printlog::Database& db);

inline bool HasPrintLogTable(const printlog::Database& db) {
    return PrintLogColumns(db) > 0;
}

}  // namespace setup
