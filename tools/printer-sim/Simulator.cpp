/*
 * Runs the simulated printer's event loop. The constructor builds the responder and an outbox
 * whose four channels send a UDP datagram, write to the USB answer FIFO, ask whether that FIFO is
 * drained, or kill the process; it then opens the optional log and transports and starts the job
 * timeline. Run polls the signal, UDP and USB descriptors and, on each wake, advances the job,
 * passes every waiting command through Handle and flushes due deliveries. Handle logs a command,
 * asks the responder, trims and splits the answer and queues it with its delay.
 */
#include "printer-sim/Simulator.h"

#include "printer-sim/Escapes.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

namespace printersim {
namespace {

// The first `bytes` bytes of an answer, in its blocks.
std::vector<std::string> FirstBytes(const std::vector<std::string>& blocks, std::size_t bytes) {
    std::vector<std::string> cut;
    for (const std::string& block : blocks) {
        // Blocks after the cut are dropped; e.g. blocks of 4 and 6 bytes with a budget of 7 give
        // pieces of 4 and 3 bytes, and a budget of 0 gives none.
        if (bytes == 0) break;
        cut.push_back(block.substr(0, bytes));
        bytes -= cut.back().size();
    }
    return cut;
}

}  // namespace

// The outbox's first three channels reach the transports through m_udp and m_usb, which the body
// emplaces only when their options are given.
Simulator::Simulator(const Options& options, Scenario scenario)
    : m_verbose(options.verbose),
      m_start(Clock::now()),
      m_responder(std::move(scenario)),
      m_outbox(Channels{
          [this](const sockaddr_in& peer, std::string_view bytes) { m_udp->Send(peer, bytes); },
          [this](std::string_view bytes) { return m_usb->Write(bytes); },
          [this] { return m_usb->Drained(); },
          [] { ::kill(::getpid(), SIGKILL); },
      }) {
    if (options.logFile) m_log.emplace(*options.logFile);
    if (options.udpAddress) m_udp.emplace(*options.udpAddress, options.port, options.replyFrom);
    if (options.usbDevice) m_usb.emplace(*options.usbDevice, options.hardwareId);
    // Runs last, so the job file gets its first periods only after the log and every transport are
    // open.
    StartJob(options);
}

void Simulator::StartJob(const Options& options) {
    const std::optional<JobTimeline>& job = m_responder.scenario().Job();
    // Playing needs both a [*job] in the scenario and a job file; either alone only earns a notice
    // under --verbose.
    if (job && options.jobFile) {
        m_job.emplace(*job, *options.jobFile, m_start, m_verbose);
        // The periods from 0 are in the file before anyone is told the simulator is ready.
        m_job->Advance(Clock::now());
    } else if (job && m_verbose) {
        std::fputs("the scenario's [*job] is not played: no --job-file\n", stderr);
    } else if (options.jobFile && m_verbose) {
        std::fputs("the scenario has no [*job]: nothing is written to the job file\n", stderr);
    }
}

void Simulator::Run() {
    // The signal descriptor is always present; UDP and USB entries follow only for the transports
    // that exist.
    std::vector<pollfd> fds{{m_signals.fd(), POLLIN, 0}};
    if (m_udp) fds.push_back({m_udp->fd(), POLLIN, 0});
    if (m_usb) fds.push_back({m_usb->commandFd(), POLLIN, 0});
    for (;;) {
        // Advancing before the timeout is computed lets Timeout see the next pending job change.
        if (m_job) m_job->Advance(Clock::now());
        // EINTR counts as an ordinary wake; any other poll failure ends Run with an exception.
        if (::poll(fds.data(), fds.size(), Timeout(Clock::now())) < 0 && errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        // Checked before the transports, so a stop request wins over waiting commands; revents is
        // not consulted, each source is read until it reports nothing.
        if (m_signals.Caught()) return;
        if (m_udp) ReceiveUdp();
        if (m_usb) ReceiveUsb();
        // Flushed after handling, so answers with no delay go out on the same wake.
        m_outbox.Flush(Clock::now());
    }
}

void Simulator::ReceiveUdp() {
    while (auto datagram = m_udp->Receive()) Handle(datagram->bytes, false, datagram->peer);
}

void Simulator::ReceiveUsb() {
    while (auto command = m_usb->ReadCommand()) Handle(*command, true, sockaddr_in{});
}

void Simulator::Handle(std::string_view command, bool usb, const sockaddr_in& peer) {
    const Clock::time_point now = Clock::now();
    // Time since construction, in milliseconds, shared by the log, the responder and the verbose
    // report.
    const std::chrono::milliseconds elapsed = Elapsed(now);
    if (m_log) m_log->Write(elapsed, usb ? "usb" : "udp", command);
    Answer answer = m_responder.Respond(command, usb, elapsed);
    if (m_verbose) Tell(elapsed, usb, command, answer);
    // Tell above got the whole answer and cuts its own copy; the delivery gets only the first
    // dieAfter bytes.
    if (answer.dieAfter) answer.blocks = FirstBytes(answer.blocks, *answer.dieAfter);
    // Pieces of at most PIPE_BUF bytes, so each write to the FIFO is atomic.
    if (usb) answer.blocks = UsbDevice::FitToPipe(answer.blocks);
    // Due at receive time plus the answer's delay; the last field records whether the answer had a
    // dieAfter.
    m_outbox.Add(Delivery{now + answer.delay, usb, peer, std::move(answer.blocks),
                          answer.dieAfter.has_value()});
}

void Simulator::Tell(std::chrono::milliseconds elapsed, bool usb, std::string_view command,
                     const Answer& answer) const {
    std::string text = std::to_string(elapsed.count()) + (usb ? " usb <- " : " udp <- ") +
                       EscapeForLog(command) + "\n";
    // The delay note is appended to every reported line and left off when the delay is zero.
    const std::string after =
        answer.delay.count() > 0 ? " (after " + std::to_string(answer.delay.count()) + " ms)" : "";
    const std::vector<std::string> blocks =
        answer.dieAfter ? FirstBytes(answer.blocks, *answer.dieAfter) : answer.blocks;
    // An answer with no blocks still gets a line, so silence shows in the report.
    if (blocks.empty()) text += "    -> nothing" + after + "\n";
    for (const std::string& block : blocks) text += "    -> " + EscapeForLog(block) + after + "\n";
    if (answer.dieAfter) text += "    -> and dies" + after + "\n";
    std::fputs(text.c_str(), stderr);
}

// Takes the earlier of the outbox's and the job's waits, e.g. 40 ms and 15 ms give 15; with
// neither, -1 makes poll wait without limit.
int Simulator::Timeout(Clock::time_point now) const {
    std::optional<std::chrono::milliseconds> wait = m_outbox.Wait(now);
    if (const auto job = m_job ? m_job->Wait(now) : std::nullopt) {
        wait = wait ? std::min(*wait, *job) : *job;
    }
    return wait ? static_cast<int>(wait->count()) : -1;
}

std::chrono::milliseconds Simulator::Elapsed(Clock::time_point now) const {
    // duration_cast truncates, so 1.9 ms after start reads as 1 ms.
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - m_start);
}

}  // namespace printersim
