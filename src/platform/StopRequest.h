// A request to stop, as the classes that wait receive it through their constructors: a
// sleep, a poll on a device or a loop over commands ends early once it is made.
#pragma once

namespace platform {

class StopRequest {
  public:
    virtual ~StopRequest() = default;
    virtual bool Requested() const = 0;
    // Readable once a stop is requested, for waits on descriptors; -1 when there is none.
    virtual int WakeFd() const = 0;
};

// A request that never comes: for programs and tests that do not stop early.
const StopRequest& NeverStop();

}  // namespace platform
