#include "printlog/Database.h"

#include "printlog/DatabaseError.h"

namespace printlog {

Database::Database(std::chrono::milliseconds busyTimeout) : m_busyTimeout(busyTimeout) {}

Database::~Database() {
    if (m_db) sqlite3_close_v2(m_db);
}

void Database::Open(const std::string& path, Access access) {
    if (m_db) throw DatabaseError("open: already open", SQLITE_MISUSE);
    // Without SQLITE_OPEN_CREATE a missing file fails instead of becoming an empty database.
    const int flags = access == Access::ReadWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const DatabaseError error = DatabaseError::FromConnection(db, rc, "open");
        sqlite3_close_v2(db);
        throw error;
    }
    m_db = db;
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, static_cast<int>(m_busyTimeout.count()));
    try {
        // SQLite reads a file only when first asked: reading the schema now makes a file that
        // is not a database fail here, untouched.
        Execute("SELECT count(*) FROM sqlite_master");
        // A file we may not write is opened read-only without a word; the row could not be
        // saved, so refuse it as the engine refused a read-write open.
        if (access == Access::ReadWrite && sqlite3_db_readonly(m_db, "main") == 1) {
            throw DatabaseError("open: the file is read-only", SQLITE_READONLY);
        }
    } catch (const DatabaseError&) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw;
    }
}

void Database::Close() {
    if (!m_db) return;
    sqlite3* db = m_db;
    m_db = nullptr;
    const int rc = sqlite3_close_v2(db);
    if (rc != SQLITE_OK) throw DatabaseError::FromConnection(nullptr, rc, "close");
}

void Database::Execute(const char* sql) {
    if (!m_db) throw DatabaseError("execute: not open", SQLITE_MISUSE);
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw DatabaseError::FromConnection(m_db, rc, sql);
}

void Database::RollbackQuietly() noexcept {
    if (m_db && !sqlite3_get_autocommit(m_db)) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

}  // namespace printlog
