// The folders of the Windows platform, laid out under one root that plays drive C:.
// A folder that cannot be found or made is the empty path: reads then give their defaults
// and writes fail.
#pragma once

#include <string>

namespace platform {

class Folders {
  public:
    // The root from KMX4410RS_ROOT, else $XDG_DATA_HOME/kmx4410rs, else
    // ~/.local/share/kmx4410rs.
    static Folders FromEnvironment();
    static std::string RootFromEnvironment();

    enum class Creation { Make, Look };

    // An empty root resolves nothing. Look names the folders without making any, for tools
    // that only inspect a root.
    explicit Folders(const std::string& root, Creation creation = Creation::Make);

    const std::string& Root() const { return m_root; }
    const std::string& ProgramFiles() const { return m_programFiles; }
    const std::string& ProgramData() const { return m_programData; }
    const std::string& Windows() const { return m_windows; }
    const std::string& PrinterDriver() const { return m_printerDriver; }
    // win.ini in the Windows folder, or empty.
    std::string WinIni() const;
    // Why the root, or a folder under it, cannot be used; empty when all is well.
    const std::string& Problem() const { return m_problem; }

  private:
    std::string m_root;
    std::string m_programFiles;
    std::string m_programData;
    std::string m_windows;
    std::string m_printerDriver;
    std::string m_problem;
};

}  // namespace platform
