// The failure of one database step, in place of the framework's database exception: the
// recorder catches it around each step and skips the rest.
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace printlog {

class DatabaseError : public std::runtime_error {
  public:
    DatabaseError(const std::string& what, int code) : std::runtime_error(what), m_code(code) {}

    // The message of the connection's last failure, after the step that failed.
    static DatabaseError FromConnection(sqlite3* db, int code, const std::string& step) {
        return DatabaseError(step + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)), code);
    }

    // The SQLite result code, or SQLITE_MISUSE for a step called out of order.
    int Code() const { return m_code; }

  private:
    int m_code;
};

}  // namespace printlog
