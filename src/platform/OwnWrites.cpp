/*
 * Keeps a mutex-guarded list of at most kFiles stamps, one per device and inode, recorded right
 * after our own writes. Left reports whether a file's current stamp equals a stored one exactly.
 */
#include "platform/OwnWrites.h"

#include <algorithm>

namespace platform {

FileStamp FileStamp::Of(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size,
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

OwnWrites& OwnWrites::Instance() {
    static OwnWrites own;
    return own;
}

void OwnWrites::Remember(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    const FileStamp stamp = FileStamp::Of(st);
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_stamps,
                  [&](const FileStamp& s) { return s.dev == stamp.dev && s.ino == stamp.ino; });
    // When the list is full the oldest stamp, at the front, is dropped; a file stored again moves
    // to the back.
    if (m_stamps.size() >= kFiles) m_stamps.erase(m_stamps.begin());
    m_stamps.push_back(stamp);
}

bool OwnWrites::Left(const FileStamp& stamp) const {
    const std::lock_guard lock(m_mutex);
    return std::find(m_stamps.begin(), m_stamps.end(), stamp) != m_stamps.end();
}

}  // namespace platform
