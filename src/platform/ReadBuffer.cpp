/*
 * Reads whole files with pread at offset 0 into one buffer kept across calls. Fill doubles the
 * buffer until a read ends short of it, and FillOnce makes a single read without growing it.
 */
#include "platform/ReadBuffer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

bool ReadBuffer::Fill(int fd, off_t size) {
    // The buffer is one byte larger than the expected size, so a file of exactly that size still
    // ends in a short read and needs no Grow; a negative size counts as 0.
    const auto want = static_cast<std::size_t>(std::max<off_t>(size, 0)) + 1;
    // For example, after a 4 MiB file, a 10 KiB read frees the buffer and then takes 64 KiB.
    if (m_capacity > kKeep && want <= kKeep) Reset(0);  // give back what a big file took
    if (m_capacity < want) Reset(std::max(want, kInitial));
    m_size = 0;
    for (;;) {
        const ssize_t n =
            ::pread(fd, m_data.get() + m_size, m_capacity - m_size, static_cast<off_t>(m_size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        m_size += static_cast<std::size_t>(n);
        // A full buffer may hide more bytes, so it doubles and the read goes on at m_size.
        if (m_size < m_capacity) return true;
        Grow();
    }
}

bool ReadBuffer::FillOnce(int fd) {
    if (m_capacity == 0) Reset(kInitial);
    for (;;) {
        const ssize_t n = ::pread(fd, m_data.get(), m_capacity, 0);
        if (n >= 0) {
            m_size = static_cast<std::size_t>(n);
            return true;
        }
        if (errno != EINTR) return false;
    }
}

void ReadBuffer::Reset(std::size_t capacity) {
    m_data = capacity ? std::make_unique_for_overwrite<char[]>(capacity) : nullptr;
    m_capacity = capacity;
    m_size = 0;
}

void ReadBuffer::Grow() {
    auto bigger = std::make_unique_for_overwrite<char[]>(m_capacity * 2);
    std::memcpy(bigger.get(), m_data.get(), m_size);
    m_data = std::move(bigger);
    m_capacity *= 2;
}

}  // namespace platform
