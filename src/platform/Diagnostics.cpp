/*
 * Writes each distinct reason once, under a lock, and flushes so the line appears at once.
 */
#include "platform/Diagnostics.h"

#include <cstring>

namespace platform {

void Diagnostics::Report(std::string_view reason) const {
    if (!m_out) return;
    const std::lock_guard lock(m_mutex);
    // Insertion fails for a reason already said, and that repeat is dropped.
    if (!m_said.emplace(reason).second) return;
    std::fprintf(m_out, "%s: %.*s\n", m_program.c_str(), static_cast<int>(reason.size()),
                 reason.data());
    std::fflush(m_out);
}

std::string ErrorText(int error) {
    return std::strerror(error);
}

}  // namespace platform
