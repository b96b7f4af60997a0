/*
 * Supplies one shared stop request that never fires and has no wake descriptor, so waits on
 * descriptors poll none.
 */
#include "platform/StopRequest.h"

namespace platform {
namespace {

class NoStop : public StopRequest {
  public:
    bool Requested() const override { return false; }
    int WakeFd() const override { return -1; }
};

}  // namespace

const StopRequest& NeverStop() {
    static const NoStop never;
    return never;
}

}  // namespace platform
