// The two ways rows reach the server: right after a recording, and "--forward" on its own
// (for a timer) to deliver a backlog.
#pragma once

#include <iosfwd>

namespace platform {
class Folders;
class ProfileStore;
}  // namespace platform

namespace printlog {

// After a saved recording: one batch of waiting rows, when a server is configured. Reports
// nothing; a failure leaves the rows waiting for the next run.
void ForwardAfterRecording(const platform::Folders& folders,
                           const platform::ProfileStore& profiles);

// "--forward": every waiting row, batch after batch. 0 when none is left waiting, 1 with a
// message on err when no server is configured or a batch failed.
int RunForward(const platform::Folders& folders, std::ostream& out, std::ostream& err);

}  // namespace printlog
