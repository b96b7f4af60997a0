// What a root holds for the suite, named without making anything: the folders a driver's
// installation makes, the exchange files of both monitors, the message files and the print log.
#pragma once

#include <string>
#include <vector>

#include "transport/Build.h"

namespace setup {

class RootLayout {
  public:
    explicit RootLayout(std::string root);

    const std::string& Root() const { return m_root; }
    // The root and the folders under it that hold the files; each is made with its parents.
    const std::vector<std::string>& Folders() const { return m_folders; }
    std::string SmdFile(transport::Build build) const;
    std::string MessageFile(transport::Build build) const;
    std::string PrinterListFile() const;
    std::string WinIni() const;
    std::string Database() const;
    // path as shown to the user: relative to the root when it lies under it.
    std::string Show(const std::string& path) const;

  private:
    std::string m_root;
    std::vector<std::string> m_folders;
};

}  // namespace setup
