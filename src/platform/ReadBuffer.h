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
