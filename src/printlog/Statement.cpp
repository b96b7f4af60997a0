/*
 * Wraps one SQLite prepared statement: text is compiled once, parameters are bound, Step walks the
 * rows, and the column readers read the current row. Every failing call throws a DatabaseError
 * built from the connection's message, so callers check no return codes.
 */
#include "printlog/Statement.h"

#include "printlog/DatabaseError.h"

namespace printlog {

// The connection is kept because later bind and step errors take their message from it.
Statement::Statement(sqlite3* db, std::string_view sql) : m_db(db) {
    // Passing the size means the view needs no terminating NUL; the null tail pointer ignores
    // anything after the first statement.
    const int rc =
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        // On failure, prepare leaves m_stmt null, and finalizing null does nothing.
        sqlite3_finalize(m_stmt);
        throw DatabaseError::FromConnection(db, rc, "prepare");
    }
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

// Indexes start at 1. The null destructor tells SQLite not to copy the text.
void Statement::BindText(int index, std::string_view text) {
    // A null destructor is SQLITE_STATIC without its old-style cast.
    const int rc =
        sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), nullptr);
    if (rc != SQLITE_OK) throw DatabaseError::FromConnection(m_db, rc, "bind");
}

void Statement::BindInt(int index, int value) {
    const int rc = sqlite3_bind_int(m_stmt, index, value);
    if (rc != SQLITE_OK) throw DatabaseError::FromConnection(m_db, rc, "bind");
}

void Statement::BindInt64(int index, std::int64_t value) {
    const int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK) throw DatabaseError::FromConnection(m_db, rc, "bind");
}

// Busy, constraint and every other error codes all throw; only a row or the end return.
bool Statement::Step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw DatabaseError::FromConnection(m_db, rc, "step");
}

int Statement::ColumnCount() const {
    return sqlite3_column_count(m_stmt);
}

std::string Statement::ColumnName(int column) const {
    const char* name = sqlite3_column_name(m_stmt, column);
    // A null name, which SQLite gives when out of memory, becomes the empty text.
    return name ? name : "";
}

std::string Statement::ColumnText(int column) const {
    // The text is fetched before its byte count, so the count matches the text after any
    // conversion.
    const auto* text = sqlite3_column_text(m_stmt, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
}

int Statement::ColumnType(int column) const {
    return sqlite3_column_type(m_stmt, column);
}

std::int64_t Statement::ColumnInt64(int column) const {
    // A NULL value reads as 0.
    return sqlite3_column_int64(m_stmt, column);
}

}  // namespace printlog
