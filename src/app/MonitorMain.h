#pragma once

#include "transport/Build.h"

namespace app {

// The whole monitor process of one build: wires the Linux platform, builds the three
// process-wide objects in their order and runs them.
int MonitorMain(transport::Build build, int argc, char** argv);

}  // namespace app
