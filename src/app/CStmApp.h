// The application: single instance, run-state flags, mode code, port name, connect, and the
// run mode's operation. InitInstance does all the work; ExitInstance clears the flags.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/RunMode.h"
#include "platform/SingleInstance.h"
#include "transport/Build.h"

namespace platform {
class Diagnostics;
class Folders;
class ProfileStore;
class StopRequest;
}  // namespace platform
namespace transport {
class CNorvUsb;
}
namespace context {
class CPPL_W3;
}

namespace app {

class CStmApp;

// Runs the status window ("STM" or "ALE") modally.
using WindowMode = std::function<void(CStmApp& app, bool alert, bool recordStatusCommand)>;

struct AppPlatform {
    const platform::Folders& folders;
    const platform::ProfileStore& profile;
    const platform::StopRequest& stop;
    const platform::Diagnostics* diagnostics;  // reasons on standard error; may be absent
    std::string commandLine;
    WindowMode window;
};

class CStmApp {
  public:
    CStmApp(transport::Build build, AppPlatform platform);
    virtual ~CStmApp() = default;
    CStmApp(const CStmApp&) = delete;
    CStmApp& operator=(const CStmApp&) = delete;

    int m_bConnected = 0;
    int m_nRunMode = kModeStm;
    std::int16_t m_nPortNumber = 0;

    // Always false: the process ends after the one run mode.
    bool InitInstance(transport::CNorvUsb& transport, context::CPPL_W3& context);
    int ExitInstance(transport::CNorvUsb& transport, context::CPPL_W3& context);

    static const char* MutexName(transport::Build build);
    // The status window's runner; set before InitInstance.
    void SetWindowMode(WindowMode window) { m_platform.window = std::move(window); }

  private:
    void ConnectPort(transport::CNorvUsb& transport, const context::CPPL_W3& context);
    void RunOperation(transport::CNorvUsb& transport, context::CPPL_W3& context, bool emptyCode);
    void Report(const std::string& reason) const;

    transport::Build m_build;
    AppPlatform m_platform;
    std::optional<platform::SingleInstance> m_mutex;
    bool m_secondInstance = false;
};

}  // namespace app
