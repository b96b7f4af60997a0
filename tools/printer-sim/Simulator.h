// The printer: receives commands on its transports and sends the scenario's answers until
// SIGTERM or SIGINT; beside it, the driver's job state from [*job] goes into the job file.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "printer-sim/CommandLog.h"
#include "printer-sim/JobWriter.h"
#include "printer-sim/Options.h"
#include "printer-sim/Outbox.h"
#include "printer-sim/Responder.h"
#include "printer-sim/SignalWatch.h"
#include "printer-sim/UdpEndpoint.h"
#include "printer-sim/UsbDevice.h"

namespace printersim {

class Simulator {
  public:
    // Opens the log and the transports; throws std::system_error or std::runtime_error.
    Simulator(const Options& options, Scenario scenario);

    // Serves until a signal asks it to stop.
    void Run();

  private:
    void ReceiveUdp();
    void ReceiveUsb();
    void Handle(std::string_view command, bool usb, const sockaddr_in& peer);
    // --verbose: the command and what goes back, on standard error.
    void Tell(std::chrono::milliseconds elapsed, bool usb, std::string_view command,
              const Answer& answer) const;
    std::chrono::milliseconds Elapsed(Clock::time_point now) const;
    // Starts the [*job] timeline when there is one and a file to write it to.
    void StartJob(const Options& options);
    // The poll timeout: until the next delivery or job change, -1 for neither.
    int Timeout(Clock::time_point now) const;

    SignalWatch m_signals;  // first, so the signals are blocked before anything else
    bool m_verbose;
    Clock::time_point m_start;
    Responder m_responder;
    std::optional<CommandLog> m_log;
    std::optional<UdpEndpoint> m_udp;
    std::optional<UsbDevice> m_usb;
    Outbox m_outbox;
    std::optional<JobWriter> m_job;
};

}  // namespace printersim
