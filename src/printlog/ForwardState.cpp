/*
 * Keeps the local bookkeeping that lets rows be forwarded: Prepare either reads the machine
 * identifier or, under the write lock, runs the creation script and stores a new identifier.
 * Waiting and WaitingCount select forward rows whose local_id is above forwarded_through, and
 * MarkForwarded raises that mark. The other methods query tables that Prepare creates, so Prepare
 * runs first on each opened database.
 */
#include "printlog/ForwardState.h"

#include <sys/random.h>

#include <cstdio>

#include "printlog/Database.h"
#include "printlog/DatabaseError.h"
#include "printlog/Statement.h"
#include "printlog/TextTable.h"

namespace printlog {
namespace {

// Shared by the SELECT in Waiting; its order is the order of ForwardRow::values and of
// kNumberColumn.
constexpr const char* kColumns = "用户名, 计算机名, 文件名, 打印时间, 打印页数, 打印份数, 打印结果";
// True for the fifth and sixth columns, the integer ones; Waiting gives nullopt for anything else
// found there.
constexpr std::array<bool, 7> kNumberColumn = {false, false, false, false, true, true, false};

// Runs as one script inside Prepare's transaction. The back-fill copies existing rows in rowid
// order, so their local ids keep the log's order before the trigger takes over. A PRINTDOC_NET
// without one of these columns makes the script fail and the whole transaction roll back. The
// machine table starts empty; Create adds its single row.
constexpr const char* kCreate = R"(
CREATE TABLE PRINTDOC_NET_FORWARD (
    local_id INTEGER PRIMARY KEY AUTOINCREMENT,
    用户名 TEXT,
    计算机名 TEXT,
    文件名 TEXT,
    打印时间 TEXT,
    打印页数 INTEGER,
    打印份数 INTEGER,
    打印结果 TEXT
);
INSERT INTO PRINTDOC_NET_FORWARD (用户名, 计算机名, 文件名, 打印时间, 打印页数, 打印份数, 打印结果)
    SELECT 用户名, 计算机名, 文件名, 打印时间, 打印页数, 打印份数, 打印结果
    FROM PRINTDOC_NET ORDER BY rowid;
CREATE TRIGGER PRINTDOC_NET_FORWARD_COPY AFTER INSERT ON PRINTDOC_NET BEGIN
    INSERT INTO PRINTDOC_NET_FORWARD (用户名, 计算机名, 文件名, 打印时间, 打印页数, 打印份数, 打印结果)
    VALUES (NEW.用户名, NEW.计算机名, NEW.文件名, NEW.打印时间, NEW.打印页数, NEW.打印份数,
            NEW.打印结果);
END;
CREATE TABLE PRINTDOC_NET_MACHINE (
    machine TEXT NOT NULL,
    forwarded_through INTEGER NOT NULL DEFAULT 0
);
)";

// A version 4 UUID from the kernel's random source.
std::string NewMachineId() {
    unsigned char b[16];
    // A short read or -1 is refused, so an identifier never holds fewer than 16 random bytes.
    if (::getrandom(b, sizeof b, 0) != static_cast<ssize_t>(sizeof b)) {
        throw DatabaseError("machine identifier: no random bytes", SQLITE_ERROR);
    }
    // Version 4: the high nibble of byte 6 becomes 0100, e.g. 0xA7 becomes 0x47; the next line
    // sets the variant bits 10 in byte 8.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    // 32 hex digits, 4 hyphens and the terminating NUL.
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

// The server's text type takes valid UTF-8 without NUL only; one bad row must not hold up
// every row behind it.
std::string ServerText(std::string_view text) {
    std::string valid = ReplaceInvalidUtf8(text);
    // Each NUL becomes the three-byte U+FFFD, so the text keeps its length in characters.
    for (std::size_t at; (at = valid.find('\0')) != std::string::npos;) {
        valid.replace(at, 1, "\uFFFD");
    }
    return valid;
}

}  // namespace

// Fast path without any lock once the machine table exists. Otherwise BEGIN IMMEDIATE makes two
// first runs take turns, and the second finds the tables on its re-check.
void ForwardState::Prepare() {
    if (ReadMachine()) return;
    m_database.Execute("BEGIN IMMEDIATE");
    try {
        // Another process may have made it while this one waited for the lock.
        if (!ReadMachine()) Create();
        m_database.Execute("COMMIT");
    } catch (const DatabaseError&) {
        // Undoes a partly run script so the next Prepare starts again from nothing.
        m_database.RollbackQuietly();
        throw;
    }
}

// False only when the machine table does not exist; true sets m_machine.
bool ForwardState::ReadMachine() {
    Statement exists(m_database.Handle(),
                     "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = "
                     "'PRINTDOC_NET_MACHINE'");
    exists.Step();
    if (exists.ColumnInt64(0) == 0) return false;
    Statement select(m_database.Handle(), "SELECT machine FROM PRINTDOC_NET_MACHINE");
    // A new identifier would send every row again as another machine's: refuse instead.
    if (!select.Step()) {
        throw DatabaseError("PRINTDOC_NET_MACHINE holds no identifier", SQLITE_CORRUPT);
    }
    m_machine = select.ColumnText(0);
    return true;
}

// Runs only inside Prepare's transaction; m_machine is set after the insert, and a getrandom
// failure throws DatabaseError, which Prepare rolls back.
void ForwardState::Create() {
    m_database.Execute(kCreate);
    const std::string machine = NewMachineId();
    Statement insert(m_database.Handle(), "INSERT INTO PRINTDOC_NET_MACHINE (machine) VALUES (?1)");
    insert.BindText(1, machine);
    insert.Step();
    m_machine = machine;
}

// The mark is read by the subquery each time. Example: forwarded_through 120 and limit 10000 give
// local ids 121 to 10120 at most, oldest first.
std::vector<ForwardRow> ForwardState::Waiting(int limit) const {
    Statement select(m_database.Handle(),
                     std::string("SELECT local_id, ") + kColumns +
                         " FROM PRINTDOC_NET_FORWARD WHERE local_id > (SELECT "
                         "forwarded_through FROM PRINTDOC_NET_MACHINE) ORDER BY local_id LIMIT ?1");
    select.BindInt(1, limit);
    std::vector<ForwardRow> rows;
    while (select.Step()) {
        ForwardRow& row = rows.emplace_back();
        row.localId = select.ColumnInt64(0);
        for (std::size_t i = 0; i < row.values.size(); ++i) {
            const int column = static_cast<int>(i + 1);
            const int type = select.ColumnType(column);
            // Skipped values stay nullopt, so a real or text value in a number column is sent as
            // NULL.
            if (type == SQLITE_NULL || (kNumberColumn[i] && type != SQLITE_INTEGER)) continue;
            // Integer columns are read as text here, giving the decimal form that ForwardRow
            // holds.
            row.values[i] = ServerText(select.ColumnText(column));
        }
    }
    return rows;
}

// The same condition as Waiting without the limit; Forwarder reports it as the rows still waiting.
std::int64_t ForwardState::WaitingCount() const {
    Statement count(m_database.Handle(),
                    "SELECT count(*) FROM PRINTDOC_NET_FORWARD WHERE local_id > (SELECT "
                    "forwarded_through FROM PRINTDOC_NET_MACHINE)");
    count.Step();
    return count.ColumnInt64(0);
}

// A single UPDATE with no explicit transaction; the one machine row carries the mark.
void ForwardState::MarkForwarded(std::int64_t lastLocalId) {
    // max(): a slower run beside this one must not move the mark back.
    Statement update(m_database.Handle(),
                     "UPDATE PRINTDOC_NET_MACHINE SET forwarded_through = max(forwarded_through, "
                     "?1)");
    update.BindInt64(1, lastLocalId);
    update.Step();
}

}  // namespace printlog
