// A file that exists exactly while the simulator listens, so tests need not sleep.
#pragma once

#include <string>

namespace printersim {

class ReadyFile {
  public:
    // Removes a stale file from an earlier run; Create() makes the new one.
    explicit ReadyFile(std::string path);
    ~ReadyFile();
    ReadyFile(const ReadyFile&) = delete;
    ReadyFile& operator=(const ReadyFile&) = delete;

    // Writes the process id, whole, under the final name. Throws std::system_error.
    void Create();

  private:
    std::string m_path;
};

}  // namespace printersim
