// Records the print job of section PRINT as one new row of table PRINTDOC_NET. The steps
// keep the original's order (open the database, open the recordset, start a row, set each
// field, update, close, close); a step that fails skips the rest, and the clean-up closes
// whatever is open. Nothing is reported: a failed recording leaves no row.
#pragma once

#include <chrono>

namespace platform {
class Folders;
class ProfileStore;
}  // namespace platform

namespace printlog {

class Recorder {
  public:
    // Long enough that a reader or another writer passing through does not cost the job;
    // short enough that a database held locked for good does not keep the driver waiting.
    static constexpr std::chrono::milliseconds kBusyTimeout{5000};

    struct Environment {
        const platform::Folders& folders;
        const platform::ProfileStore& profiles;
        std::chrono::milliseconds busyTimeout = kBusyTimeout;
    };

    explicit Recorder(const Environment& environment) : m_env(environment) {}

    // True when the row was saved.
    bool RecordPrintJob() const;

  private:
    Environment m_env;
};

}  // namespace printlog
