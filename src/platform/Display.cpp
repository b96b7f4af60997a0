/*
 * Decides whether a graphical display can be reached by connecting to its local socket, trying
 * Wayland first and then X11. The offscreen Qt platform counts as no display, and each socket is
 * closed right after the attempt.
 */
#include "platform/Display.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {
namespace {

bool Connects(const std::string& path, bool abstract) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    // The path, plus the leading marker byte for an abstract name, must fit in sun_path with a
    // byte to spare. A longer path counts as unreachable rather than being truncated.
    if (path.size() + offset >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path + offset, path.data(), path.size());
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    // The length covers only the used bytes, because an abstract name has no terminating NUL and
    // every byte within the length belongs to the name.
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&addr), length) == 0;
    ::close(s);
    return ok;
}

bool WaylandReachable(const char* display) {
    std::string path = display;
    if (path.empty()) return false;
    // A relative name lives inside XDG_RUNTIME_DIR. For example, wayland-0 with /run/user/1000
    // gives /run/user/1000/wayland-0.
    if (path[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime) return false;
        path = std::string(runtime) + "/" + path;
    }
    return Connects(path, false);
}

bool X11Reachable(const std::string& display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string host = display.substr(0, colon);
    // A remote host is accepted without any connection attempt.
    if (!host.empty() && host != "unix") return true;  // remote: trusted as set
    std::string number = display.substr(colon + 1);
    // For ":1.0" the number is "1", giving /tmp/.X11-unix/X1, which is tried first as an abstract
    // name and then as a file.
    number = number.substr(0, number.find('.'));
    if (number.empty()) return false;
    const std::string socket = "/tmp/.X11-unix/X" + number;
    return Connects(socket, true) || Connects(socket, false);
}

}  // namespace

bool DisplayReachable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::strncmp(platform, "offscreen", 9) == 0) return false;
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY");
        wayland && WaylandReachable(wayland)) {
        return true;
    }
    const char* x11 = std::getenv("DISPLAY");
    return x11 && X11Reachable(x11);
}

}  // namespace platform
