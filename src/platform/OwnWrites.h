// The states our own writes left files in. A file that still carries one was changed last by
// us: it cannot be a driver's half-written file, so it needs no wait before it is used.
#pragma once

#include <sys/stat.h>

#include <mutex>
#include <vector>

namespace platform {

// What tells one state of a file from another without reading it.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtime = 0;  // nanoseconds

    static FileStamp Of(const struct stat& st);
    bool operator==(const FileStamp&) const = default;
};

class OwnWrites {
  public:
    // The one list of the process.
    static OwnWrites& Instance();

    // Remembers the state of the file fd is open on, right after our write.
    void Remember(int fd);
    bool Left(const FileStamp& stamp) const;

  private:
    static constexpr std::size_t kFiles = 32;  // the exchange files are a handful
    mutable std::mutex m_mutex;
    std::vector<FileStamp> m_stamps;
};

}  // namespace platform
