// The paths of the exchange files of one build, made once at process start.
#pragma once

#include <string>

#include "transport/Build.h"

namespace platform {
class Folders;
}

namespace context {

struct ExchangeFiles {
    // Paths are held in buffers of this many characters; a longer path cannot be formed and
    // stays empty rather than naming some other file.
    static constexpr std::size_t kPathBuffer = 260;

    static ExchangeFiles Make(const platform::Folders& folders, transport::Build build);

    std::string smdFile;
    std::string messageFile;
    std::string printerListFile;  // USB build only
    std::string winIni;
};

}  // namespace context
