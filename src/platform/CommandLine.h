#pragma once

#include <string>

namespace platform {

// The Windows command line: the arguments, program path first, joined with single blanks.
std::string JoinCommandLine(int argc, const char* const* argv);

}  // namespace platform
