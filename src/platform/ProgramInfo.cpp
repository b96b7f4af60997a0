/*
 * Scans the arguments for --help, -h or --version and answers the first one found, so "--version
 * -h" prints only the version.
 */
#include "platform/ProgramInfo.h"

#include <cstdio>

namespace platform {

std::string_view Version() {
    return KMX_VERSION;
}

bool AnswerInfoOptions(int argc, char** argv, std::string_view program, std::string_view usage) {
    // Index 0 is the program's own name, never an option.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fwrite(usage.data(), 1, usage.size(), stdout);
            return true;
        }
        if (arg == "--version") {
            std::printf("%.*s %.*s\n", static_cast<int>(program.size()), program.data(),
                        static_cast<int>(Version().size()), Version().data());
            return true;
        }
    }
    return false;
}

}  // namespace platform
