// Starts a program and measures it the same way whatever it is: the time from just before its
// start until its window is mapped on the X display, then, after it settled, the CPU time an
// idle stretch costs it and its memory at the end of that stretch; then ends it with SIGTERM.
//
// The map is seen as an event (the root window's substructure is watched), not by polling, so
// the measurement neither waits nor costs the machine anything meanwhile. Without a window
// manager a top-level window is a child of the root; with one, its frame would be.
//
// Usage: run_probe [--window TITLE] [--settle SECONDS] [--idle SECONDS] -- PROGRAM [ARG...]
// Prints one line: start_ms (with --window), cpu_ms (utime + stime of /proc/PID/stat, in
// clock ticks), cpu_ms_exact (the sum of the threads' run time in /proc/PID/task/*/schedstat),
// rss_kb (VmRSS), pss_kb (Pss of smaps_rollup).
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string title;  // empty: no window is waited for
    double settle = 0;
    double idle = 0;
    std::vector<char*> program;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; i += 2) {
        if (i + 1 >= argc) return false;
        const std::string name = argv[i];
        if (name == "--window") {
            options.title = argv[i + 1];
        } else if (name == "--settle") {
            options.settle = std::atof(argv[i + 1]);
        } else if (name == "--idle") {
            options.idle = std::atof(argv[i + 1]);
        } else {
            return false;
        }
    }
    for (++i; i < argc; ++i) options.program.push_back(argv[i]);
    options.program.push_back(nullptr);
    return options.program.size() > 1;
}

std::string Property(xcb_connection_t* x, xcb_window_t window, xcb_atom_t property) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(x, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(x, cookie, nullptr), &std::free);
    if (!reply) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(x, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Watches the display for the map of a window whose name holds a title.
class MapWatch {
  public:
    explicit MapWatch(std::string title) : title_(std::move(title)) {
        x_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(x_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x_)).data;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(x_, screen->root, XCB_CW_EVENT_MASK, &mask);
        netWmName_ = Atom(x_, "_NET_WM_NAME");  // a round trip: the mask is in effect after it
    }
    ~MapWatch() { xcb_disconnect(x_); }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    bool Connected() const { return xcb_connection_has_error(x_) == 0; }

    // When the window was mapped, or nothing before the deadline or once child ended.
    bool Wait(Clock::time_point deadline, pid_t child, Clock::time_point& mapped) {
        pollfd fd{xcb_get_file_descriptor(x_), POLLIN, 0};
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(x_)) {
                const auto now = Clock::now();
                const bool map = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const xcb_window_t window =
                    map ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
                std::free(event);
                if (map && Named(window)) {
                    mapped = now;
                    return true;
                }
            }
            if (xcb_connection_has_error(x_)) return false;
            if (::waitpid(child, nullptr, WNOHANG) == child) return false;
            ::poll(&fd, 1, 50);
        }
        return false;
    }

  private:
    bool Named(xcb_window_t window) {
        return Property(x_, window, netWmName_).find(title_) != std::string::npos ||
               Property(x_, window, XCB_ATOM_WM_NAME).find(title_) != std::string::npos;
    }

    std::string title_;
    xcb_connection_t* x_ = nullptr;
    xcb_atom_t netWmName_ = XCB_ATOM_NONE;
};

// utime + stime of the whole process, in milliseconds (clock-tick resolution).
double CpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');  // the name may hold blanks
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    for (int n = 3; fields >> field; ++n) {  // field 3 is the state
        if (n == 14) utime = std::stoull(field);
        if (n == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return 1000.0 * static_cast<double>(utime + stime) /
           static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The run time of the threads alive now, in milliseconds (nanosecond resolution).
double ExactCpuMs(pid_t pid) {
    double total = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long ns = 0;
        if (in >> ns) total += static_cast<double>(ns) / 1e6;
    }
    return total;
}

long Kilobytes(const std::string& file, const std::string& key) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    }
    return -1;
}

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void End(pid_t child) {
    ::kill(child, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(child, nullptr, WNOHANG) == child) return;
        Sleep(0.05);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(
            "usage: run_probe [--window TITLE] [--settle SECONDS] [--idle SECONDS] -- PROGRAM "
            "[ARG...]\n",
            stderr);
        return 2;
    }
    std::unique_ptr<MapWatch> watch;
    if (!options.title.empty()) {
        watch = std::make_unique<MapWatch>(options.title);
        if (!watch->Connected()) {
            std::fputs("run_probe: no X display\n", stderr);
            return 1;
        }
    }

    pid_t child = -1;
    const auto started = Clock::now();
    if (::posix_spawnp(&child, options.program[0], nullptr, nullptr, options.program.data(),
                       environ) != 0) {
        std::fprintf(stderr, "run_probe: cannot start %s\n", options.program[0]);
        return 1;
    }
    std::string line;
    if (watch) {
        Clock::time_point mapped;
        if (!watch->Wait(started + std::chrono::seconds(30), child, mapped)) {
            std::fprintf(stderr, "run_probe: no window named '%s' was mapped\n",
                         options.title.c_str());
            End(child);
            return 1;
        }
        watch.reset();
        line += "start_ms " +
                std::to_string(std::chrono::duration<double, std::milli>(mapped - started).count());
    }
    if (options.idle > 0) {
        Sleep(options.settle);
        const double cpu = CpuMs(child);
        const double exact = ExactCpuMs(child);
        Sleep(options.idle);
        const std::string proc = "/proc/" + std::to_string(child);
        if (::waitpid(child, nullptr, WNOHANG) == child) {
            std::fputs("run_probe: the program ended during the idle stretch\n", stderr);
            return 1;
        }
        line += (line.empty() ? "" : " ") + std::string("cpu_ms ") +
                std::to_string(CpuMs(child) - cpu) + " cpu_ms_exact " +
                std::to_string(ExactCpuMs(child) - exact) + " rss_kb " +
                std::to_string(Kilobytes(proc + "/status", "VmRSS:")) + " pss_kb " +
                std::to_string(Kilobytes(proc + "/smaps_rollup", "Pss:"));
    }
    End(child);
    std::puts(line.c_str());
    return 0;
}
