// A reusable buffer for reading whole files: unlike std::string it does not zero what read()
// is about to fill, and it keeps its memory between reads of small files.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace platform {

class ReadBuffer {
  public:
    // Reads the whole file from its start, expecting about size bytes. A short read is its
    // end, as it is for a regular file. False on a read error.
    bool Fill(int fd, off_t size);
    // One read from the start, as much as the buffer holds: the whole of a file smaller than
    // the buffer, without growing it for what may not be a regular file. False on an error
    // (a FIFO fails here: it cannot be read at an offset).
    bool FillOnce(int fd);
    // The last read ended short of the buffer's end: the file ended there.
    bool Complete() const { return m_size < m_capacity; }
    std::string_view View() const { return {m_data.get(), m_size}; }

  private:
    static constexpr std::size_t kInitial = 65536;
    static constexpr std::size_t kKeep = 1 << 20;

    void Reset(std::size_t capacity);
    void Grow();

    std::unique_ptr<char[]> m_data;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
};

}  // namespace platform
