// The print-log database, in place of the framework's database object over the Jet engine.
// Open never makes a file: a missing file, or one that is not an SQLite database, fails.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <string>

namespace printlog {

class Database {
  public:
    enum class Access { ReadWrite, ReadOnly };

    // How long a step waits for a database that another connection holds locked.
    explicit Database(std::chrono::milliseconds busyTimeout);
    // Closes whatever is still open; a transaction left open is rolled back by SQLite.
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Throws DatabaseError; a failed open leaves nothing open.
    void Open(const std::string& path, Access access = Access::ReadWrite);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }

    // Runs SQL that returns no rows the caller needs; throws DatabaseError.
    void Execute(const char* sql);
    // Ends an open transaction, ignoring any failure: for clean-up after a failed step.
    void RollbackQuietly() noexcept;

    sqlite3* Handle() const { return m_db; }

  private:
    sqlite3* m_db = nullptr;
    std::chrono::milliseconds m_busyTimeout;
};

}  // namespace printlog
