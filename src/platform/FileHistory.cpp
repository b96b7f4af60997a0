/*
 * Keeps a bounded, mutex-guarded list of file stamps, at most one per device and inode, each
 * marked with whether our own write left it. Writers call RememberOwnWrite after a write, and
 * readers call RememberWhole after reading a file whole. Recollect and LeftByUs then compare a
 * fresh stamp with what is stored, so a caller can judge whether the file may be mid-rewrite.
 */
#include "platform/FileHistory.h"

#include <algorithm>

namespace platform {

// Folds the modification time into one nanosecond count: 3 s and 5 ns give 3000000005.
FileStamp FileStamp::Of(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size,
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

FileHistory& FileHistory::Instance() {
    static FileHistory history;
    return history;
}

void FileHistory::RememberOwnWrite(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    const std::lock_guard lock(m_mutex);
    Store({FileStamp::Of(st), true});
}

void FileHistory::RememberWhole(const FileStamp& stamp) {
    const std::lock_guard lock(m_mutex);
    const Entry* known = Find(stamp);
    if (known && known->stamp == stamp) return;  // keeps what our own write left
    Store({stamp, false});
}

bool FileHistory::LeftByUs(const FileStamp& stamp) const {
    const std::lock_guard lock(m_mutex);
    const Entry* known = Find(stamp);
    return known && known->own && known->stamp == stamp;
}

FileHistory::Recall FileHistory::Recollect(const FileStamp& stamp) const {
    const std::lock_guard lock(m_mutex);
    const Entry* known = Find(stamp);
    if (!known) return Recall::Unknown;
    if (known->stamp == stamp) return Recall::Same;
    // The same device and inode in a different state is reported as SameSize only when the size
    // matches.
    return known->stamp.size == stamp.size ? Recall::SameSize : Recall::Unknown;
}

void FileHistory::Store(const Entry& entry) {
    std::erase_if(m_entries, [&](const Entry& e) {
        return e.stamp.dev == entry.stamp.dev && e.stamp.ino == entry.stamp.ino;
    });
    // When the list is full the oldest entry, at the front, makes room; a file stored again moves
    // to the back.
    if (m_entries.size() >= kFiles) m_entries.erase(m_entries.begin());
    m_entries.push_back(entry);
}

const FileHistory::Entry* FileHistory::Find(const FileStamp& stamp) const {
    for (const Entry& e : m_entries) {
        if (e.stamp.dev == stamp.dev && e.stamp.ino == stamp.ino) return &e;
    }
    return nullptr;
}

}  // namespace platform
