/*
 * Manages the ready file. The constructor and destructor both unlink the path, so a file left from
 * an earlier run is gone before listening starts, and the file disappears when the object does.
 * Create writes the process id to a temporary file and renames it into place.
 */
#include "printer-sim/ReadyFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "printer-sim/FileDescriptor.h"

namespace printersim {

ReadyFile::ReadyFile(std::string path) : m_path(std::move(path)) {
    ::unlink(m_path.c_str());
}

ReadyFile::~ReadyFile() {
    ::unlink(m_path.c_str());
}

void ReadyFile::Create() {
    // Written aside and renamed, so whoever sees the file sees all of it.
    const std::string temporary = m_path + ".tmp";
    const std::string text = std::to_string(::getpid()) + "\n";
    {
        // The descriptor closes at the end of this block, before the rename.
        FileDescriptor fd(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!fd.valid() ||
            ::write(fd.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            throw std::system_error(errno, std::generic_category(), temporary);
        }
    }
    if (std::rename(temporary.c_str(), m_path.c_str()) != 0) {
        throw std::system_error(errno, std::generic_category(), m_path);
    }
}

}  // namespace printersim
