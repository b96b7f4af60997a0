/*
 * Writes the driver's job keys on schedule. Advance, called with the current time, writes each
 * timeline period whose start has passed, in order, and m_next records how far it has got. Wait
 * tells the caller how long to sleep before the next period is due. Write puts each key the period
 * sets through the profile store and, in verbose mode, prints one line on standard error.
 */
#include "printer-sim/JobWriter.h"

#include <algorithm>
#include <cstdio>

namespace printersim {

JobWriter::JobWriter(JobTimeline timeline, std::string file, Clock::time_point start, bool verbose)
    : m_timeline(std::move(timeline)),
      m_file(std::move(file)),
      m_start(start),
      m_verbose(verbose),
      m_diagnostics("kmx4410rs-printer-sim"),
      m_store(nullptr, {}, &m_diagnostics) {}

void JobWriter::Advance(Clock::time_point now) {
    const auto& periods = m_timeline.Periods();
    // A late call catches up: if two periods have started since the last call, both are written
    // now, oldest first, and because m_next only grows, no period is written twice.
    while (m_next < periods.size() && m_start + periods[m_next].from <= now) {
        Write(periods[m_next++], now);
    }
}

std::optional<std::chrono::milliseconds> JobWriter::Wait(Clock::time_point now) const {
    const auto& periods = m_timeline.Periods();
    if (m_next == periods.size()) return std::nullopt;
    // Rounded up, so the wake-up is never before the period starts.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(m_start + periods[m_next].from - now);
    // A period that is already due gives a wait of 0 rather than a negative one.
    return std::max(left, std::chrono::milliseconds(0));
}

void JobWriter::Write(const JobTimeline::Period& period, Clock::time_point now) {
    if (period.Empty()) return;
    std::string told;
    bool written = true;
    const auto put = [&](std::string_view section, std::string_view key, bool value) {
        const std::string_view text = value ? "1" : "0";
        // Every key is tried even after an earlier one is refused, and written stays false once
        // any write fails.
        written = m_store.WriteString(m_file, section, key, text) && written;
        told += " ";
        told.append(key).append("=").append(text);
    };
    if (period.printing) put("DRVSPA", "Printing", *period.printing);
    if (period.sending) put("DRVMSG", "msgSending", *period.sending);
    if (!m_verbose) return;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_start);
    const std::string line = std::to_string(elapsed.count()) + " job ->" + told +
                             (written ? "" : " (not written)") + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace printersim
