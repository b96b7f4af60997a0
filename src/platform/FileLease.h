// A file lease (fcntl F_SETLEASE) for the life of the object: the kernel's own exclusion
// against a writer that takes no lock of ours. While we hold a write lease nobody else has the
// file open and any open by another process waits until we let go; a read lease excludes
// writers the same way.
#pragma once

namespace platform {

class FileLease {
  public:
    enum Kind { Read, Write };
    // Held: ours until destruction. Busy: someone holds the file open in a way the lease
    // excludes (any open for a write lease, an open for writing for a read lease); a rewrite
    // may be under way. Unavailable: no lease here (not our file and no right to lease any,
    // or a file system without leases).
    enum State { Held, Busy, Unavailable };

    FileLease(int fd, Kind kind);
    ~FileLease();
    FileLease(const FileLease&) = delete;
    FileLease& operator=(const FileLease&) = delete;

    State state() const { return m_state; }

  private:
    int m_fd;
    State m_state = Unavailable;
};

}  // namespace platform
