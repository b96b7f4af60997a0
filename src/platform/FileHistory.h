// What this process knows of the files it shares with the driver: the last whole state it
// saw of each, and whether our own write left it. A file still in a state our write left
// cannot be a driver's half-written one; a file of the size last seen whole, changed a while
// ago, is most likely whole again. Anything else is looked at more closely.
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

class FileHistory {
  public:
    // The one history of the process.
    static FileHistory& Instance();

    // The state of the file fd is open on, right after our own write.
    void RememberOwnWrite(int fd);
    // A state read whole.
    void RememberWhole(const FileStamp& stamp);

    enum class Recall {
        Same,      // exactly the state last seen whole or left by our write
        SameSize,  // changed since, to the size last seen whole
        Unknown,
    };
    Recall Recollect(const FileStamp& stamp) const;
    bool LeftByUs(const FileStamp& stamp) const;

  private:
    struct Entry {
        FileStamp stamp;
        bool own = false;
    };
    // Both with the mutex held.
    void Store(const Entry& entry);
    const Entry* Find(const FileStamp& stamp) const;

    static constexpr std::size_t kFiles = 32;  // the exchange files are a handful
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

}  // namespace platform
