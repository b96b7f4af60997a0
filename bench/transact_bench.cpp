// One exchange of three passes with the simulator, over UDP and over a simulated USB device,
// beside the bare work it rests on; and the parsing of a full answer.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/ProfileStore.h"
#include "platform/SocketLayer.h"
#include "platform/Trace.h"
#include "platform/UsbDeviceLayer.h"
#include "transport/CNorvUsb.h"
#include "transport/udp/UdpChannel.h"
#include "transport/usb/UsbChannel.h"

namespace {

// A loopback address of its own, apart from the one bench/PollTick.h uses.
constexpr const char* kAddress = "127.0.0.77";

// The simulator on loopback and over a device folder, for the whole run.
struct Printer {
    // Writes a win.ini naming the address as the port in use, starts the simulator on UDP and on a
    // device folder, then waits up to 500 × 10 ms = 5 s for its ready file.
    Printer() {
        char pattern[] = "/tmp/kmx-transact-bench-XXXXXX";
        dir = ::mkdtemp(pattern);
        smd = dir + "/KMX4410RS_SMD.DAT";
        winIni = dir + "/win.ini";
        std::FILE* f = std::fopen(winIni.c_str(), "wb");
        std::fprintf(f, "[DRVSTM_KMX4410RS]\r\nPrintPortInUse=%s\r\n", kAddress);
        std::fclose(f);
        const std::string ready = dir + "/ready";
        std::filesystem::create_directories(dir + "/usb");
        const std::string device = dir + "/usb/printer";
        const char* argv[] = {KMX_PRINTER_SIM, "--udp",        kAddress,      "--usb-device",
                              device.c_str(),  "--ready-file", ready.c_str(), nullptr};
        posix_spawn(&pid, KMX_PRINTER_SIM, nullptr, nullptr, const_cast<char**>(argv), environ);
        for (int i = 0; i < 500 && !std::filesystem::exists(ready); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Printer() {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        std::filesystem::remove_all(dir);
    }
    std::string dir;
    std::string smd;
    std::string winIni;
    pid_t pid = -1;
};

// One simulator for all the benchmarks, made on first use and ended at exit.
Printer& SharedPrinter() {
    static Printer printer;
    return printer;
}

void BM_TransactUdp(benchmark::State& state) {
    Printer& p = SharedPrinter();
    platform::ProfileStore profile;
    platform::Trace trace;
    platform::PosixSocketLayer sockets;
    transport::UdpChannel channel(sockets, profile, {p.smd, p.winIni}, trace);
    transport::CNorvUsb t(transport::Build::Network, channel, profile, p.smd, trace);
    t.Connect(0);
    for (auto _ : state) {
        // Three passes of "Status?" per exchange; a zero result counts as no answer.
        if (t.Transact("Status?", 3) == 0) state.SkipWithError("no answer");
    }
}

// Two rewrites of the SMD file and three bare round trips.
void BM_TransactUdpFloor(benchmark::State& state) {
    Printer& p = SharedPrinter();
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    // With a 500 ms receive timeout, a lost answer makes recv fail instead of blocking the run.
    timeval tv{0, 500000};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9101);
    ::inet_pton(AF_INET, kAddress, &to.sin_addr);
    const std::string content = "[DRVMSG]\r\nSTMreaddata=1\r\n";
    const std::string temp = p.dir + "/.floor";
    char answer[512];
    for (auto _ : state) {
        // Pass w = 0 rewrites the file and makes the three round trips; pass w = 1 only rewrites,
        // so the two rewrites come before and after the exchange.
        for (int w = 0; w < 2; ++w) {
            const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            benchmark::DoNotOptimize(::write(fd, content.data(), content.size()));
            ::close(fd);
            ::rename(temp.c_str(), p.smd.c_str());
            if (w == 1) break;
            for (int pass = 0; pass < 3; ++pass) {
                ::sendto(s, "Status?", 7, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
                if (::recv(s, answer, sizeof answer, 0) <= 0) state.SkipWithError("no answer");
            }
        }
    }
    ::close(s);
}

void BM_TransactUsb(benchmark::State& state) {
    Printer& p = SharedPrinter();
    platform::ProfileStore profile;
    platform::Trace trace;
    platform::LinuxUsbDeviceLayer devices(p.dir + "/usb");
    transport::UsbChannel channel(devices, profile, {p.smd, p.winIni}, trace);
    transport::CNorvUsb t(transport::Build::Usb, channel, profile, p.smd, trace);
    // Device 1 is the one the simulator serves; a zero result means no device was found.
    if (t.Connect(1) == 0) state.SkipWithError("no device");
    for (auto _ : state) {
        if (t.Transact("Status?", 3) == 0) state.SkipWithError("no answer");
    }
}

// The same FIFO round trips done bare: both pipes opened and closed around them.
void BM_TransactUsbFloor(benchmark::State& state) {
    Printer& p = SharedPrinter();
    const std::string device = p.dir + "/usb/printer";
    char answer[512];
    for (auto _ : state) {
        // A write-only non-blocking open of a FIFO fails unless a reader has it open, so this
        // needs the simulator holding PIPE00.
        const int w = ::open((device + "/PIPE00").c_str(), O_WRONLY | O_NONBLOCK);
        const int r = ::open((device + "/PIPE01").c_str(), O_RDONLY | O_NONBLOCK);
        for (int pass = 0; pass < 3; ++pass) {
            benchmark::DoNotOptimize(::write(w, "Status?", 7));
            // The read end is non-blocking, so poll waits up to 10 s for the answer first.
            pollfd pfd{r, POLLIN, 0};
            ::poll(&pfd, 1, 10000);
            if (::read(r, answer, sizeof answer) <= 0) state.SkipWithError("no answer");
        }
        ::close(w);
        ::close(r);
    }
}

void BM_ParseAnswer(benchmark::State& state) {
    std::string answer;
    for (int i = 0; i < 30; ++i) {
        char line[32];
        // Each line is 22 characters, for example "Key00=v00 CODE=11200\r\n", 660 in all.
        std::snprintf(line, sizeof line, "Key%02d=v%02d CODE=%05d\r\n", i, i, 11200 + i);
        answer += line;
    }
    // Cuts the 660 characters to 512: 23 whole lines and the first 6 characters of the 24th.
    answer.resize(512, ' ');
    platform::ProfileStore profile;
    platform::Trace trace;
    platform::PosixSocketLayer sockets;
    transport::UdpChannel channel(sockets, profile, {}, trace);
    // The channel and the empty file name are never used: only ParseAnswer runs.
    transport::CNorvUsb t(transport::Build::Usb, channel, profile, "", trace);
    for (auto _ : state) {
        t.ParseAnswer(answer.data(), static_cast<int>(answer.size()));
        benchmark::DoNotOptimize(t.m_nResults);
    }
}

// Real time, because most of an exchange is spent waiting on the simulator, not on this process's
// CPU.
BENCHMARK(BM_TransactUdp)->UseRealTime();
BENCHMARK(BM_TransactUdpFloor)->UseRealTime();
BENCHMARK(BM_TransactUsb)->UseRealTime();
BENCHMARK(BM_TransactUsbFloor)->UseRealTime();
BENCHMARK(BM_ParseAnswer);

}  // namespace

BENCHMARK_MAIN();
