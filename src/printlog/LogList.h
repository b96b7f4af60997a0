// The reader behind "--list [N]": the last N rows of the print log as a table, so a person
// can see the log without SQL.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>

namespace printlog {

inline constexpr int kDefaultRowCount = 20;
// Wider cells are cut with "…": a 259-character document name would stretch every line.
inline constexpr std::size_t kMaxCellWidth = 40;

// The row count of "--list N": a decimal number from 1 up; no argument gives the default.
std::optional<int> ParseRowCount(const char* argument);

// Prints the last `count` rows, oldest first, and a line that says how many the log holds.
// The database is opened read-only and never made. Throws DatabaseError.
void ListLastRows(const std::string& databaseFile, int count, std::ostream& out);

// The whole "--list [N]" run: 0 when the rows were printed, 1 with a message on err when the
// count is not a number or the log cannot be read.
int RunList(const std::string& databaseFile, const char* countArgument, std::ostream& out,
            std::ostream& err);

}  // namespace printlog
