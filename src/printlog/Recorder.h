// Records the print job of section PRINT as one new row of table PRINTDOC_NET. The steps
// keep the original's order (open the database, open the recordset, start a row, set each
// field, update, close, close); a step that fails skips the rest, and the clean-up closes
// whatever is open. Nothing is reported: a failed recording leaves no row.
#pragma once

#include <chrono>
#include <string>

namespace platform {
class Folders;
class ProfileStore;
class Trace;
}  // namespace platform

namespace printlog {

class Recorder {
  public:
    // How a missing database is made.
    static constexpr const char* kInstallStep = "kmx4410rs-setup";

    // Long enough that a reader or another writer passing through does not cost the job;
    // short enough that a database held locked for good does not keep the driver waiting.
    static constexpr std::chrono::milliseconds kBusyTimeout{5000};

    struct Environment {
        const platform::Folders& folders;
        const platform::ProfileStore& profiles;
        std::chrono::milliseconds busyTimeout = kBusyTimeout;
        const platform::Trace* trace = nullptr;  // each step, when tracing is on
    };

    explicit Recorder(const Environment& environment) : m_env(environment) {}

    // True when the row was saved; else failure, when given, says why in one line.
    bool RecordPrintJob(std::string* failure = nullptr) const;

  private:
    Environment m_env;
};

}  // namespace printlog
