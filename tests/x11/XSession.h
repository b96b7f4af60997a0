// A desktop of its own for one test: Xvfb on a display number the server picks itself (so
// tests side by side never meet), a window manager unless the case goes without, and a private
// session bus. Nothing of the user's desktop or bus is reached. Everything it started ends with it,
// even when the test failed half-way.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "e2e/Harness.h"
#include "support/TempDir.h"

namespace x11 {

class XSession {
  public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;
    enum class WindowManager { Openbox, None };

    // Throws std::runtime_error with the reason when a part does not start (a missing program
    // included: the test fails, it is not skipped).
    explicit XSession(WindowManager windowManager = WindowManager::Openbox);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool Managed() const { return m_windowManager.has_value(); }
    const std::string& Display() const { return m_display; }
    const std::string& BusAddress() const { return m_bus; }
    // What a program on this desktop runs with.
    std::vector<std::string> Env() const;
    // Runs an X tool (found on PATH) on this display.
    e2e::Result Run(const std::string& tool, const std::vector<std::string>& args,
                    double timeoutSeconds = 10) const;
    // Starts a program (found on PATH) on this display, its errors in a file of the session.
    e2e::Process Start(const std::string& tool, const std::vector<std::string>& args) const;

  private:
    static void Stop(std::optional<e2e::Process>& process);

    testsupport::TempDir m_dir;
    std::string m_display;
    std::string m_bus;
    mutable int m_started = 0;  // names the error files of the programs started
    std::optional<e2e::Process> m_server;
    std::optional<e2e::Process> m_busDaemon;
    std::optional<e2e::Process> m_windowManager;
};

// The full path of a program on PATH; throws when there is none.
std::string Which(const std::string& program);

}  // namespace x11
