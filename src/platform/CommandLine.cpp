/*
 * Joins the arguments with single blanks and no quoting; a null entry adds nothing but still gets
 * its separating blank.
 */
#include "platform/CommandLine.h"

namespace platform {

std::string JoinCommandLine(int argc, const char* const* argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) line += ' ';
        if (argv[i]) line += argv[i];
    }
    return line;
}

}  // namespace platform
