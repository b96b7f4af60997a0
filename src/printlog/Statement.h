// A prepared statement, finalized with the object.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace printlog {

class Statement {
  public:
    // Throws DatabaseError when the text does not compile against the current schema.
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds without copying: the text must outlive the statement's next step.
    void BindText(int index, std::string_view text);
    void BindInt(int index, int value);
    void BindInt64(int index, std::int64_t value);
    // True for a row, false when done; throws on any failure.
    bool Step();

    int ColumnCount() const;
    std::string ColumnName(int column) const;
    // NULL reads as the empty text.
    std::string ColumnText(int column) const;
    // SQLITE_INTEGER, SQLITE_TEXT, SQLITE_NULL, ...: what the value is stored as.
    int ColumnType(int column) const;
    std::int64_t ColumnInt64(int column) const;

  private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

}  // namespace printlog
