#include "printlog/Recorder.h"

#include <string>

#include "printlog/Database.h"
#include "printlog/DatabaseError.h"
#include "printlog/Paths.h"
#include "printlog/PrintJob.h"
#include "printlog/Recordset.h"

namespace printlog {
namespace {

constexpr std::string_view kTable = "PRINTDOC_NET";

// Runs one step; a database failure is dropped, as the original discarded the exception.
template <typename Step>
bool Guarded(Step&& step) {
    try {
        step();
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}

}  // namespace

bool Recorder::RecordPrintJob() const {
    const PrintJob job = ReadPrintJob(m_env.profiles, SmdFile(m_env.folders));
    const std::string path = DatabaseFile(m_env.folders);
    if (path.empty()) return false;  // no data folder: no database to open

    // Declared in this order so that the recordset is closed before the database.
    Database database(m_env.busyTimeout);
    Recordset recordset(database);
    if (!Guarded([&] { database.Open(path); })) return false;
    if (!Guarded([&] { recordset.Open(kTable); })) return false;
    if (!Guarded([&] { recordset.AddNew(); })) return false;
    for (const auto& [field, value] : job) {
        if (!Guarded([&] { recordset.SetFieldValue(field, value); })) return false;
    }
    if (!Guarded([&] { recordset.Update(); })) return false;
    // The row is saved: a failure to close leaves it in place.
    if (Guarded([&] { recordset.Close(); })) Guarded([&] { database.Close(); });
    return true;
}

}  // namespace printlog
