// Screenshots of a test's desktop, kept as the test's artifacts in
// <build>/test-artifacts/x11/<Suite.Test>/<NN>-<state>.png (emptied when the test starts), so
// that a person can look at what the window really looked like, passed or failed.
#pragma once

#include <QImage>
#include <string>

#include "x11/XSession.h"

namespace x11 {

class Screenshots {
  public:
    explicit Screenshots(const XSession& x);

    // The whole screen now, saved and read back; a null image (and a failure) when the tool
    // failed. The same state again in a row replaces its file.
    QImage Take(const std::string& state);
    const std::string& Folder() const { return m_folder; }

  private:
    const XSession& m_x;
    std::string m_folder;
    int m_taken = 0;
    std::string m_last;
};

}  // namespace x11
