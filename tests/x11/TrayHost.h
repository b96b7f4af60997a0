// The tray host trayer: a notification area (system tray, XEmbed) on the bottom edge, docked
// with a strut so that the window manager's work area ends above it, as a panel's does.
#pragma once

#include <optional>
#include <string>

#include "x11/WindowQuery.h"
#include "x11/XSession.h"

namespace x11 {

class TrayHost {
  public:
    static constexpr int kHeight = 24;

    // Starts it and waits for its panel; throws when it does not come.
    explicit TrayHost(const XSession& x);
    ~TrayHost();
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    // Ends it as a crashing or restarting panel goes: its windows go with it.
    void Stop();
    const std::string& Panel() const { return m_panel; }
    // The icon window of a program of this WM_CLASS embedded in the panel, if there is one.
    std::optional<WindowNode> Icon(const std::string& cls) const;

  private:
    const XSession& m_x;
    std::optional<e2e::Process> m_process;
    std::string m_panel;
};

}  // namespace x11
