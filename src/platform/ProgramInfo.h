// --help and --version, answered before a program touches anything.
#pragma once

#include <string_view>

namespace platform {

// The suite's version, from the build.
std::string_view Version();

// When the arguments ask for --help (or -h) or --version, prints the usage or the version to
// standard output and returns true: the program then ends with status 0.
bool AnswerInfoOptions(int argc, char** argv, std::string_view program, std::string_view usage);

}  // namespace platform
