// The first run: makes what a root lacks for the monitors and the recorder, keeps what exists,
// and says what it did.
#pragma once

#include <ostream>
#include <string>

#include "platform/ProfileStore.h"
#include "setup/RootLayout.h"
#include "setup/SetupOptions.h"

namespace setup {

class RootSetup {
  public:
    // programFolder: where the monitors lie (for the autostart entry).
    RootSetup(const RootLayout& layout, const SetupOptions& options, std::string programFolder,
              std::ostream& out, std::ostream& err);

    // 0 done, 1 something could not be made.
    int Run();

  private:
    bool MakeFolders();
    void MakeFile(const std::string& path, const std::string& content, const char* what);
    void MakeWinIni();
    void MakeDatabase();
    void WritePortKey(const std::string& file, const char* section, const char* key,
                      const std::string& value);
    void MakeAutostart(transport::Build build);
    void Fail(const std::string& reason);

    const RootLayout& m_layout;
    const SetupOptions& m_options;
    std::string m_programFolder;
    std::ostream& m_out;
    std::ostream& m_err;
    platform::ProfileStore m_profiles;
    bool m_changed = false;
    bool m_failed = false;
};

}  // namespace setup
