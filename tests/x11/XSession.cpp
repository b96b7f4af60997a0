/*
 * Brings up an Xvfb server, then a private dbus-daemon, then openbox unless asked not to, with
 * each program's errors kept in the session's temporary directory; the destructor stops them in
 * reverse order. Each start waits for a sign from the program itself: the display number Xvfb
 * writes to a file, the address dbus-daemon prints, or the _NET_SUPPORTING_WM_CHECK property on
 * the root. Env is the environment that every program run through Run or Start gets, pointing it
 * at this display and bus and at private XDG folders.
 */
#include "x11/XSession.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "x11/Wait.h"

namespace x11 {
namespace {

// Each start may take up to this many seconds before the constructor throws.
constexpr double kStartSeconds = 15;
constexpr const char* kWindowManagerSettings = "/etc/xdg/openbox/rc.xml";

// The first line of a file once it is complete.
std::string FirstLine(const std::string& path) {
    // A file with no newline yet is still being written and counts as empty, so a half-written
    // display number is never read.
    const std::string text = testsupport::ReadFile(path);
    const std::size_t end = text.find('\n');
    return end == std::string::npos ? std::string() : text.substr(0, end);
}

}  // namespace

std::string Which(const std::string& program) {
    const char* path = std::getenv("PATH");
    // An unset PATH falls back to /usr/bin and /bin. Empty entries are skipped rather than read as
    // the current folder.
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/" + program;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    throw std::runtime_error(program + " is not installed (scripts/install-deps installs it)");
}

XSession::XSession(WindowManager windowManager) {
    for (const char* folder : {"runtime", "config", "cache"}) {
        std::filesystem::create_directories(m_dir / folder);
        // Owner-only access, as the XDG base directory rules require for XDG_RUNTIME_DIR.
        std::filesystem::permissions(m_dir / folder, std::filesystem::perms::owner_all);
    }
    // The server picks a free display number and writes it when it accepts clients.
    const std::string number = m_dir / "display";
    // -displayfd 1 makes Xvfb write its chosen display number to stdout, which goes to the display
    // file. -noreset keeps the server from resetting when its last client leaves.
    m_server.emplace(e2e::Start(Which("Xvfb"),
                                {"-displayfd", "1", "-screen", "0",
                                 std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24",
                                 "-nolisten", "tcp", "-noreset"},
                                {}, m_dir / "Xvfb.err", number));
    // Waiting ends early if Xvfb exits. The second read of the file then tells a crash from a
    // start, so a crash throws at once instead of after 15 seconds.
    if (!WaitUntil([&] { return !FirstLine(number).empty() || !m_server->Running(); },
                   kStartSeconds) ||
        FirstLine(number).empty()) {
        throw std::runtime_error("Xvfb did not start: " +
                                 testsupport::ReadFile(m_dir / "Xvfb.err"));
    }
    // Xvfb writes only the number, so 1 gives the display ":1".
    m_display = ":" + FirstLine(number);

    const std::string address = m_dir / "bus";
    m_busDaemon.emplace(e2e::Start(Which("dbus-daemon"),
                                   {"--session", "--nofork", "--print-address=1"}, {},
                                   m_dir / "dbus.err", address));
    if (!WaitUntil([&] { return !FirstLine(address).empty(); }, kStartSeconds)) {
        throw std::runtime_error("the session bus did not start: " +
                                 testsupport::ReadFile(m_dir / "dbus.err"));
    }
    m_bus = FirstLine(address);
    // With no window manager the session is complete here, and Managed() reports false.
    if (windowManager == WindowManager::None) return;

    // Minimized, on top, framed and the work area exist only where a window manager keeps them.
    // Its own settings, less the animation of (de)iconifying: a screenshot must not catch a
    // window half-way.
    std::string settings = testsupport::ReadFile(kWindowManagerSettings);
    const std::string animated = "<animateIconify>yes</animateIconify>";
    const std::size_t at = settings.find(animated);
    // The exact line must be present; if the stock settings changed, the constructor throws rather
    // than run with the animation left on.
    if (at == std::string::npos) {
        throw std::runtime_error(std::string(kWindowManagerSettings) + " is missing or changed");
    }
    settings.replace(at, animated.size(), "<animateIconify>no</animateIconify>");
    testsupport::WriteFile(m_dir / "openbox.xml", settings);
    const std::vector<std::string> args = {"--sm-disable", "--config-file", m_dir / "openbox.xml"};
    // This goes through Start and is the first program this session starts, so its errors land in
    // openbox-0.err, the file the message below reads.
    m_windowManager.emplace(Start("openbox", args));
    const auto managed = [&] {
        return Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).out.find("window id") !=
               std::string::npos;
    };
    // Openbox sets this root property once it manages the screen, so its presence marks the
    // session as ready.
    if (!WaitUntil(managed, kStartSeconds)) {
        throw std::runtime_error("the window manager did not start: " +
                                 testsupport::ReadFile(m_dir / "openbox-0.err"));
    }
}

XSession::~XSession() {
    // The window manager, a client of the X server, stops first; the server stops last.
    Stop(m_windowManager);
    Stop(m_busDaemon);
    Stop(m_server);
}

void XSession::Stop(std::optional<e2e::Process>& process) {
    if (!process) return;
    // A server ended by SIGTERM removes its lock and socket; one that hangs is killed.
    process->Signal(SIGTERM);
    // Waits up to five seconds; reset then drops the process whatever the outcome.
    process->Wait(5);
    process.reset();
}

std::vector<std::string> XSession::Env() const {
    // This is the environment handed to each program of the session. Entries with nothing after
    // "=" give those variables empty values, so settings of the user's desktop such as a Wayland
    // display or Qt scaling are not passed on.
    return {"DISPLAY=" + m_display,
            "WAYLAND_DISPLAY=",
            "QT_QPA_PLATFORM=",
            "QT_SCALE_FACTOR=",
            "XDG_CURRENT_DESKTOP=",
            "DESKTOP_SESSION=",
            "DBUS_SESSION_BUS_ADDRESS=" + m_bus,
            "XDG_RUNTIME_DIR=" + (m_dir / "runtime"),
            "XDG_CONFIG_HOME=" + (m_dir / "config"),
            "XDG_CACHE_HOME=" + (m_dir / "cache")};
}

e2e::Result XSession::Run(const std::string& tool, const std::vector<std::string>& args,
                          double timeoutSeconds) const {
    // Which runs on every call, so a tool missing from PATH throws std::runtime_error here.
    return e2e::RunProgram(Which(tool), args, Env(), timeoutSeconds);
}

e2e::Process XSession::Start(const std::string& tool, const std::vector<std::string>& args) const {
    // One counter is shared by all tools and numbers their error files in start order. Openbox is
    // openbox-0.err, and the next program, whatever its name, gets suffix 1.
    const std::string err = m_dir / (tool + "-" + std::to_string(m_started++) + ".err");
    e2e::Process process = e2e::Start(Which(tool), args, Env(), err);
    // A negative pid counts as a failed start and throws.
    if (process.pid() < 0) throw std::runtime_error(tool + " could not be started");
    return process;
}

}  // namespace x11
