/*
 * A dynaset-like recordset over SQLite. Open prepares "Select * from" the table to learn its
 * column names without stepping. AddNew starts an in-memory row, and SetFieldValue stores values
 * under the table's own spelling of each column. Update builds one INSERT of the fields set, binds
 * every value as text and commits it inside BEGIN IMMEDIATE. The order is Open, AddNew, then
 * SetFieldValue, then Update; each call out of turn throws SQLITE_MISUSE.
 */
#include "printlog/Recordset.h"

#include <algorithm>

#include "printlog/Database.h"
#include "printlog/DatabaseError.h"

namespace printlog {
namespace {

// Doubles embedded quotes: my"tab becomes "my""tab".
std::string QuoteIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// The INSERT of the given columns, each bound to its numbered parameter.
std::string InsertSql(std::string_view table,
                      const std::vector<std::pair<std::string, std::string>>& row) {
    // Example: fields a and b of PRINTDOC_NET give INSERT INTO "PRINTDOC_NET" ("a", "b") VALUES
    // (?1, ?2).
    std::string sql = "INSERT INTO " + QuoteIdentifier(table);
    // With no field set, every column takes its default.
    if (row.empty()) return sql + " DEFAULT VALUES";
    std::string values;
    for (std::size_t i = 0; i < row.size(); ++i) {
        sql += i == 0 ? " (" : ", ";
        sql += QuoteIdentifier(row[i].first);
        values += (i == 0 ? "?" : ", ?") + std::to_string(i + 1);
    }
    return sql + ") VALUES (" + values + ")";
}

}  // namespace

Recordset::Recordset(Database& database) : m_database(database) {}

void Recordset::Open(std::string_view table) {
    // A second Open needs Close first.
    if (m_select) throw DatabaseError("open recordset: already open", SQLITE_MISUSE);
    if (!m_database.IsOpen()) throw DatabaseError("open recordset: no database", SQLITE_MISUSE);
    // Preparing the statement is what fails for a missing table.
    m_select.emplace(m_database.Handle(), "Select * from " + QuoteIdentifier(table));
    m_table = table;
    m_columns.clear();
    for (int i = 0; i < m_select->ColumnCount(); ++i) m_columns.push_back(m_select->ColumnName(i));
}

void Recordset::AddNew() {
    if (!m_select) throw DatabaseError("add new: recordset not open", SQLITE_MISUSE);
    // Replaces any unsaved row started before.
    m_newRow.emplace();
}

void Recordset::SetFieldValue(std::string_view field, std::string_view value) {
    if (!m_newRow) throw DatabaseError("set field: no new row", SQLITE_MISUSE);
    // Field names match as SQLite matches column names: ASCII letters in either case.
    const auto column = std::find_if(m_columns.begin(), m_columns.end(), [&](const std::string& c) {
        // Sizes are compared first, so a prefix such as "user" cannot match a longer name.
        return c.size() == field.size() &&
               sqlite3_strnicmp(c.data(), field.data(), static_cast<int>(c.size())) == 0;
    });
    if (column == m_columns.end()) {
        throw DatabaseError("set field: no field " + std::string(field), SQLITE_ERROR);
    }
    auto& row = *m_newRow;
    // Keyed by the table's spelling, so two spellings of one field share an entry and the later
    // value wins.
    const auto set =
        std::find_if(row.begin(), row.end(), [&](const auto& f) { return f.first == *column; });
    if (set != row.end()) {
        set->second = value;
    } else {
        row.emplace_back(*column, value);
    }
}

void Recordset::Update() {
    if (!m_newRow) throw DatabaseError("update: no new row", SQLITE_MISUSE);
    // Taken out before any SQL runs, so a failed Update also drops the row and a retry needs
    // AddNew again.
    const Row row = std::move(*m_newRow);
    m_newRow.reset();

    // Prepared before BEGIN, so a failure here leaves no transaction open.
    Statement insert(m_database.Handle(), InsertSql(m_table, row));
    for (std::size_t i = 0; i < row.size(); ++i) {
        // Every value is bound as text; SQLite column affinity decides how it is stored.
        insert.BindText(static_cast<int>(i + 1), row[i].second);
    }
    // IMMEDIATE takes the write lock up front, waiting out other writers within the busy
    // time-out, so the row is either committed whole or not at all.
    m_database.Execute("BEGIN IMMEDIATE");
    try {
        insert.Step();
        m_database.Execute("COMMIT");
    } catch (const DatabaseError&) {
        m_database.RollbackQuietly();
        throw;
    }
}

void Recordset::Close() {
    // Clears the row, finalizes the select and forgets the columns, so Open may be called again.
    m_newRow.reset();
    m_select.reset();
    m_columns.clear();
}

}  // namespace printlog
