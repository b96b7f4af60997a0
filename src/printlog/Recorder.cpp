/*
 * Records one print job. It reads the job from the SMD file and checks that the database file
 * exists. It then runs open, recordset, add, each field, update and close as guarded steps. A
 * DatabaseError in a step is traced, reported through failure and ends the run with false. The
 * Recordset is declared after the Database, so its destructor closes it first on every return.
 */
#include "printlog/Recorder.h"

#include <unistd.h>

#include <string>

#include "platform/Trace.h"
#include "printlog/Database.h"
#include "printlog/DatabaseError.h"
#include "printlog/Paths.h"
#include "printlog/PrintJob.h"
#include "printlog/Recordset.h"

namespace printlog {
namespace {

constexpr std::string_view kTable = "PRINTDOC_NET";

}  // namespace

bool Recorder::RecordPrintJob(std::string* failure) const {
    // Does nothing without a trace or while tracing is off.
    const auto trace = [&](std::string_view step, bool ok, std::string_view error = {}) {
        if (!m_env.trace || !m_env.trace->Enabled()) return;
        if (ok) {
            m_env.trace->Event("record", {{"step", step}, {"ok", true}});
        } else {
            m_env.trace->Event("record", {{"step", step}, {"ok", false}, {"error", error}});
        }
    };
    // Always returns false, so each caller can return its result directly.
    const auto fail = [&](std::string_view step, const std::string& reason) {
        trace(step, false, reason);
        if (failure) *failure = reason;
        return false;
    };
    // Runs one step; a database failure is dropped, as the original discarded the exception,
    // and only said.
    const auto guarded = [&](std::string_view step, auto&& action) {
        // Only DatabaseError is caught; any other exception leaves RecordPrintJob.
        try {
            action();
            trace(step, true);
            return true;
        } catch (const DatabaseError& error) {
            return fail(step, error.what());
        }
    };

    const PrintJob job = ReadPrintJob(m_env.profiles, SmdFile(m_env.folders));
    trace("read", true);
    const std::string path = DatabaseFile(m_env.folders);
    if (path.empty()) return fail("open", "no ProgramData folder, so no print-log database");
    // The database is never made here: a missing file fails with the name of the install step.
    if (::access(path.c_str(), F_OK) != 0) {
        return fail("open", "no print-log database at " + path + ": make it with " + kInstallStep);
    }

    // Declared in this order so that the recordset is closed before the database.
    Database database(m_env.busyTimeout);
    Recordset recordset(database);
    // Each step runs only if the one before succeeded; no row exists until Update commits.
    if (!guarded("open", [&] { database.Open(path); })) return false;
    if (!guarded("recordset", [&] { recordset.Open(kTable); })) return false;
    if (!guarded("add", [&] { recordset.AddNew(); })) return false;
    for (const auto& [field, value] : job) {
        if (!guarded("field", [&] { recordset.SetFieldValue(field, value); })) return false;
    }
    if (!guarded("update", [&] { recordset.Update(); })) return false;
    // The row is saved: a failure to close leaves it in place.
    if (guarded("close", [&] { recordset.Close(); })) guarded("close", [&] { database.Close(); });
    return true;
}

}  // namespace printlog
