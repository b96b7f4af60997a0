#pragma once

#include <string>

#include "transport/Build.h"

namespace app {

// The program's name as the driver starts it.
const char* ProgramName(transport::Build build);
// What --help prints.
std::string Usage(transport::Build build);

}  // namespace app
