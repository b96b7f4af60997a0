// A recordset over one table, in place of the framework's dynaset: AddNew starts a row in
// memory, SetFieldValue fills it, and only Update writes it, in one transaction. Every step
// throws DatabaseError on failure.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "printlog/Statement.h"

namespace printlog {

class Database;

class Recordset {
  public:
    explicit Recordset(Database& database);
    ~Recordset() = default;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Opens on "Select * from <table>" and learns the table's columns: a missing table fails.
    void Open(std::string_view table);
    // Starts a new row; a row started before and not saved is dropped.
    void AddNew();
    // Sets a field of the new row to a text; a field the table does not have fails.
    void SetFieldValue(std::string_view field, std::string_view value);
    // Saves the new row: BEGIN IMMEDIATE, INSERT, COMMIT, rolled back on any failure. Fields
    // never set get the table's defaults.
    void Update();
    // Drops an unsaved row.
    void Close();
    bool IsOpen() const { return m_select.has_value(); }

  private:
    using Row = std::vector<std::pair<std::string, std::string>>;

    Database& m_database;
    std::string m_table;
    std::optional<Statement> m_select;
    std::vector<std::string> m_columns;
    std::optional<Row> m_newRow;
};

}  // namespace printlog
