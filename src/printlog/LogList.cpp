/*
 * Backs "--list [N]". The count is parsed first, then the database is opened read-only. The total
 * and the newest N rows are read inside one transaction. The rows are reversed to oldest first,
 * printed through FormatTable with every cell cut to kMaxCellWidth, and followed by a count line.
 */
#include "printlog/LogList.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ostream>
#include <vector>

#include "printlog/Database.h"
#include "printlog/DatabaseError.h"
#include "printlog/Recorder.h"
#include "printlog/Statement.h"
#include "printlog/TextTable.h"

namespace printlog {

// Null gives the default. "12" gives 12; "", "0", "-3", "+5", " 5", "12x" and values beyond int
// give nullopt, because from_chars must use the whole text and the count must be at least 1.
std::optional<int> ParseRowCount(const char* argument) {
    if (!argument) return kDefaultRowCount;
    const char* end = argument + std::strlen(argument);
    int count = 0;
    const auto [last, ec] = std::from_chars(argument, end, count);
    if (ec != std::errc() || last != end || count < 1) return std::nullopt;
    return count;
}

void ListLastRows(const std::string& databaseFile, int count, std::ostream& out) {
    Database database(Recorder::kBusyTimeout);
    database.Open(databaseFile, Database::Access::ReadOnly);
    // One read transaction, so the total and the rows agree.
    database.Execute("BEGIN");

    Statement total(database.Handle(), "SELECT count(*) FROM PRINTDOC_NET");
    total.Step();
    // Read as text and printed unchanged in the closing line.
    const std::string rowCount = total.ColumnText(0);

    // DESC with LIMIT picks the newest rows. Example: 50 rows and count 20 give rowids 50 down to
    // 31, which the reverse below turns into 31 to 50.
    Statement select(database.Handle(), "SELECT * FROM PRINTDOC_NET ORDER BY rowid DESC LIMIT ?1");
    select.BindInt(1, count);
    std::vector<std::string> header;
    // The header comes from the statement's column names, so every column the table has is shown.
    for (int i = 0; i < select.ColumnCount(); ++i) {
        header.push_back(FitCell(select.ColumnName(i), kMaxCellWidth));
    }
    std::vector<std::vector<std::string>> rows;
    while (select.Step()) {
        auto& row = rows.emplace_back();
        for (int i = 0; i < select.ColumnCount(); ++i) {
            row.push_back(FitCell(select.ColumnText(i), kMaxCellWidth));
        }
    }
    std::reverse(rows.begin(), rows.end());

    out << FormatTable(header, rows);
    // For example "(20 of 50 rows)"; a smaller log shows all its rows, as in "(7 of 7 rows)".
    out << "(" << rows.size() << " of " << rowCount << " rows)\n";
}

int RunList(const std::string& databaseFile, const char* countArgument, std::ostream& out,
            std::ostream& err) {
    const std::optional<int> count = ParseRowCount(countArgument);
    if (!count) {
        err << "usage: KMX4410RS_EXEPrintLog_NET --list [N]   (N: rows to show, from 1, default "
            << kDefaultRowCount << ")\n";
        return 1;
    }
    // An empty path is what DatabaseFile gives without a ProgramData folder; it is checked after
    // the count, so a bad count reports usage first.
    if (databaseFile.empty()) {
        err << "KMX4410RS_EXEPrintLog_NET: no ProgramData folder under the root\n";
        return 1;
    }
    try {
        ListLastRows(databaseFile, *count, out);
        return 0;
    } catch (const DatabaseError& e) {
        err << "KMX4410RS_EXEPrintLog_NET: cannot read the print log " << databaseFile << ": "
            << e.what() << '\n';
        return 1;
    }
}

}  // namespace printlog
