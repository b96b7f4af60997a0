// The reader behind "--list --server [N]": the last N rows of the server's print log, of
// every machine. Meant for an administrator's own login: a recorder's login may not read.
#pragma once

#include <iosfwd>

namespace platform {
class Folders;
}

namespace printlog {

class ServerConnection;

// Prints the last `count` rows by the time the server received them, oldest first, and a
// line that says how many the server holds. Throws ServerError.
void ListServerRows(ServerConnection& server, int count, std::ostream& out);

// The whole "--list --server [N]" run with the configured connection: 0 when the rows were
// printed, 1 with a message on err otherwise.
int RunServerList(const platform::Folders& folders, const char* countArgument, std::ostream& out,
                  std::ostream& err);

}  // namespace printlog
