/*
 * Reads the newest rows of the server's print log inside one read-only snapshot and prints them,
 * oldest first, as a text table with a count line. RunServerList checks the row count argument,
 * reads the server settings, connects, and turns any ServerError into a message on err and exit
 * code 1.
 */
#include "printlog/ServerLogList.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ProfileStore.h"
#include "printlog/ForwardConfig.h"
#include "printlog/LogList.h"
#include "printlog/Paths.h"
#include "printlog/ServerConnection.h"
#include "printlog/ServerError.h"
#include "printlog/TextTable.h"

namespace printlog {
namespace {

// The program name that opens the usage and error messages.
constexpr const char* kProgram = "KMX4410RS_EXEPrintLog_NET";

// The newest rows first; the output column "received" is text, so order by the table's.
constexpr const char* kSelectLast =
    "SELECT 用户名, 计算机名, 文件名, 打印时间, 打印页数, 打印份数, 打印结果, machine, "
    "local_id, to_char(received, 'YYYY-MM-DD HH24:MI:SS') AS received FROM printdoc_net "
    "ORDER BY printdoc_net.received DESC, machine DESC, local_id DESC LIMIT $1";

}  // namespace

void ListServerRows(ServerConnection& server, int count, std::ostream& out) {
    // One snapshot, so the total and the rows agree.
    server.Execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    // count(*) returns exactly one row of one column, which is read below.
    const ServerConnection::Result total = server.Execute("SELECT count(*) FROM printdoc_net");
    // The count goes as a text parameter; the server converts it for LIMIT.
    ServerConnection::Result last = server.Execute(kSelectLast, {std::to_string(count)});
    server.Execute("COMMIT");

    std::vector<std::string> header;
    for (const std::string& column : last.columns) {
        // Header cells go through FitCell like the values, so no column name breaks the layout.
        header.push_back(FitCell(column, kMaxCellWidth));
    }
    std::vector<std::vector<std::string>> rows;
    // The query returns the newest rows first; walking them backwards prints the oldest first.
    // Rows received at 10:03, 10:02 and 10:01 print as 10:01, 10:02, 10:03.
    for (auto it = last.rows.rbegin(); it != last.rows.rend(); ++it) {
        auto& row = rows.emplace_back();
        for (const ServerConnection::Value& value : *it) {
            // A NULL value shows as an empty cell.
            row.push_back(FitCell(value.value_or(""), kMaxCellWidth));
        }
    }
    out << FormatTable(header, rows);
    // With 3 rows shown out of 120, this prints "(3 of 120 rows)".
    out << "(" << rows.size() << " of " << total.rows.at(0).at(0).value_or("0") << " rows)\n";
}

int RunServerList(const platform::Folders& folders, const char* countArgument, std::ostream& out,
                  std::ostream& err) {
    const std::optional<int> count = ParseRowCount(countArgument);
    // An argument that ParseRowCount does not accept ends the run with the usage line and exit
    // code 1, before any file or server is touched.
    if (!count) {
        err << "usage: " << kProgram << " --list --server [N]   (N: rows to show, from 1, default "
            << kDefaultRowCount << ")\n";
        return 1;
    }
    const std::string configFile = ServerConfigFile(folders);
    try {
        const std::optional<ForwardConfig> config =
            ReadForwardConfig(platform::ProfileStore(), configFile);
        // Without a usable connection setting, the message names the file the setting belongs in,
        // or the bare file name when no path is known.
        if (!config) {
            err << kProgram << ": no server: set Connection in section [Server] of "
                << (configFile.empty() ? "KMX4410RS_PRINTLOG.INI" : configFile) << '\n';
            return 1;
        }
        // The constructor connects and sets the time-out; its failures land in the catch below.
        ServerConnection server(*config);
        ListServerRows(server, *count, out);
        return 0;
    } catch (const ServerError& e) {
        err << kProgram << ": cannot read the server's print log: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace printlog
