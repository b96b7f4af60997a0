/*
 * Writes each received command to a file opened for appending, as one line "<ms> <transport>
 * <escaped command>".
 */
#include "printer-sim/CommandLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "printer-sim/Escapes.h"

namespace printersim {

CommandLog::CommandLog(const std::string& path)
    : m_fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {
    // errno still holds the failure of open here, so the exception carries both its reason and the
    // path.
    if (!m_fd.valid()) throw std::system_error(errno, std::generic_category(), path);
}

void CommandLog::Write(std::chrono::milliseconds elapsed, std::string_view transport,
                       std::string_view command) {
    // One write per line, so readers never see half a line.
    const std::string line = FormatLine(elapsed, transport, command);
    // The result is not checked, so a failed write loses the line without any error.
    [[maybe_unused]] const ssize_t written = ::write(m_fd.get(), line.data(), line.size());
}

std::string CommandLog::FormatLine(std::chrono::milliseconds elapsed, std::string_view transport,
                                   std::string_view command) {
    std::string line = std::to_string(elapsed.count());
    line += ' ';
    line += transport;
    line += ' ';
    // Escaping turns newlines and other control bytes into visible sequences, so each command
    // stays on one line.
    line += EscapeForLog(command);
    line += '\n';
    return line;
}

}  // namespace printersim
