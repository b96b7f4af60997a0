// Reading and rewriting a file that another writer, the printer driver, rewrites in place
// without any lock of ours: it truncates the file, then writes it, and may be preempted or
// pause in between. A read returns a state the file really had, never the half of one; a
// rewrite is computed from such a state and lands only while the file still holds it.
//
// Where the kernel grants file leases (the file is ours, or we may lease any file) the lease
// is the exclusion: it is refused while anyone holds the file open for writing, and while we
// hold it any other open waits. Elsewhere the file must have been still for a moment, must not
// change while it is read, and must hold the same bytes right before the write.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct SharingSettings {
    // A file another process changed less than this long ago may be in the middle of a
    // rewrite.
    std::chrono::milliseconds still{30};
    // How long a read, and a write, wait for a file that keeps changing.
    std::chrono::milliseconds readPatience{1000};
    std::chrono::milliseconds writePatience{2000};
};

class SharedFile {
  public:
    // The new bytes of the file from its current bytes (empty for a missing file); nothing
    // refuses the change.
    using Edit = std::function<std::optional<std::string>(std::string_view current)>;

    explicit SharedFile(SharingSettings settings = {}) : m_settings(settings) {}

    // The whole file; nothing when it is missing or is not a regular file (a FIFO or a device
    // reads as missing and is never waited on). The view lives until the thread's next Read.
    std::optional<std::string_view> Read(const std::string& path) const;

    // Replaces the bytes of path with edit(bytes); a missing file is made. The caller keeps
    // the suite's other writers out. False when path is no writable regular file, the edit
    // refuses, the system refuses (failure then holds its error), or the file kept changing
    // for longer than the write's patience.
    // The replacement is atomic (a new file renamed over the old one) unless it changes one
    // byte, or a new file could not keep the old one's owner, group or access list: those
    // are written in place.
    bool Rewrite(const std::string& path, const Edit& edit, std::string* failure = nullptr) const;

  private:
    enum class Step { Written, Failed, Retry };
    Step TryRewrite(const std::string& path, const Edit& edit, bool patient,
                    std::string& failure) const;

    SharingSettings m_settings;
};

}  // namespace platform
