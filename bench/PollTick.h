// One poll tick of the status window's rules against the simulator, beside the floor of its
// work: the same exchange-file reads and writes and one status exchange, done bare. Shared by
// poll_tick_bench (wall time) and poll_tick_driver (instructions, under callgrind).
//
// A tick of the network build with a ready printer and no job reads six keys of the SMD file
// and one of win.ini, writes four one-byte flags of the SMD file (PortInUse 1, STMreaddata 1,
// STMreaddata 0, PortInUse 0) and makes one "GetStatus;" exchange.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "context/CPPL_W3.h"
#include "context/ExchangeFiles.h"
#include "monitor/CMonitorDlg.h"
#include "monitor/MonitorGlobals.h"
#include "monitor/MonitorView.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Diagnostics.h"
#include "platform/Folders.h"
#include "platform/ProfileStore.h"
#include "platform/Sleeper.h"
#include "platform/SocketLayer.h"
#include "platform/Trace.h"
#include "transport/CNorvUsb.h"
#include "transport/udp/UdpChannel.h"

namespace pollbench {

constexpr const char* kAddress = "127.0.0.79";

// A root laid out as the driver's installation leaves it, and the simulator on loopback.
class Printer {
  public:
    Printer() {
        char pattern[] = "/tmp/kmx-poll-bench-XXXXXX";
        if (!::mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
        root = pattern;
        std::filesystem::create_directories(root + "/Program Files/VELM/KMX4410RS");
        std::filesystem::create_directories(root + "/ProgramData/VELM/KMX4410RS");
        std::filesystem::create_directories(root + "/windows/system32/spool/drivers/x64/3");
        WriteFile(root + "/windows/win.ini",
                  std::string("[DRVSTM_KMX4410RS]\r\nPrintPortInUse=") + kAddress + "\r\n");
        const std::string ready = root + "/sim.ready";
        const char* argv[] = {KMX_PRINTER_SIM, "--udp",       kAddress,
                              "--ready-file",  ready.c_str(), nullptr};
        if (::posix_spawn(&pid_, KMX_PRINTER_SIM, nullptr, nullptr, const_cast<char**>(argv),
                          environ) != 0) {
            throw std::runtime_error("cannot start the simulator");
        }
        for (int i = 0; i < 500 && !std::filesystem::exists(ready); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Printer() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        std::filesystem::remove_all(root);
    }
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    static void WriteFile(const std::string& path, const std::string& content) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) throw std::runtime_error("cannot write " + path);
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }

    std::string root;

  private:
    pid_t pid_ = -1;
};

// A window that is told things and keeps nothing: the toolkit stays out of the measurement.
class NullView : public monitor::MonitorView {
  public:
    void ShowNormal() override {}
    void Hide() override {}
    void ShowMinimized() override {}
    void Move(int, int) override {}
    void SetTopmost(bool) override {}
    void SetTexts(const monitor::Texts&) override {}
    void SetPicture(monitor::Picture) override {}
    void SetButtons(const monitor::Buttons&) override {}
    void Repaint() override {}
    monitor::ScreenGeometry Geometry() const override { return {{0, 0, 1024, 744}, 456, 320}; }
    bool IsMinimized() const override { return false; }
    bool TrayAvailable() const override { return true; }
    void AddTrayIcon(const monitor::TrayState&) override {}
    void UpdateTrayIcon(const monitor::TrayState&) override {}
    void RemoveTrayIcon() override {}
    void OpenTrayMenu() override {}
    void StartTimer(int, int) override {}
    void StopTimer(int) override {}
    void Notify(const std::string&, const std::string&) override {}
    void EndDialog() override {}
};

// The network monitor's objects as its main() wires them, and the window's rules after their
// initialisation. The driver's exchange file is filled first as an "INI" run fills it, so the
// reads find a file of the usual size; the message file gives the ready state its Chinese
// texts, as the driver's does.
class Rules {
  public:
    explicit Rules(const std::string& root)
        : folders_(root),
          diagnostics_("poll-bench"),
          profile_(&trace_, {}, &diagnostics_),
          files_(context::ExchangeFiles::Make(folders_, transport::Build::Network)),
          channel_(sockets_, profile_, {files_.smdFile, files_.winIni}, trace_),
          transport_(transport::Build::Network, channel_, profile_, files_.smdFile, trace_),
          context_({folders_, profile_, sleeper_, platform::NeverStop(), nullptr},
                   transport::Build::Network, transport_),
          dialog_({profile_, clock_, trace_, context_, transport_, globals_,
                   transport::Build::Network}) {
        profile_.WriteString(files_.smdFile, "DRVSPA", "zPort", std::string("IP_") + kAddress);
        profile_.WriteString(files_.smdFile, "DRVSPA", "Printing", "0");
        Printer::WriteFile(files_.messageFile,
                           platform::Utf8ToCp936("[FW_MSG]\r\nV_READY=打印机就绪\r\n"
                                                 "V_READYc2=状态代码：%s\r\n"
                                                 "V_READYi1=打印机已准备好，可以打印。\r\n"));
        transport_.Connect(0);
        if (context_.RunIniQuery() == 0) throw std::runtime_error("the simulator did not answer");
        dialog_.m_nPortNumber = static_cast<std::int16_t>(transport_.m_nPort);
        dialog_.Attach(view_);
        dialog_.OnInitDialog();
    }

    // Timer 101's tick, as the runner hands it over.
    void Tick() {
        dialog_.Dispatch({monitor::Event::Kind::Timer, monitor::CMonitorDlg::kPollTimer});
    }
    bool Answered() const { return transport_.m_bPresent != 0 && transport_.m_nResults == 1; }
    const std::string& Title() const { return dialog_.m_strTitle; }
    const std::string& SmdFile() const { return files_.smdFile; }
    const std::string& WinIni() const { return files_.winIni; }

  private:
    platform::Folders folders_;
    platform::Trace trace_;
    platform::Diagnostics diagnostics_;
    platform::ProfileStore profile_;
    platform::RealSleeper sleeper_;
    platform::PosixSocketLayer sockets_;
    platform::SystemClock clock_;
    context::ExchangeFiles files_;
    transport::UdpChannel channel_;
    transport::CNorvUsb transport_;
    context::CPPL_W3 context_;
    monitor::MonitorGlobals globals_;
    NullView view_;
    monitor::CMonitorDlg dialog_;
};

// The tick's work done bare, in the tick's order: open, read and close for each key read; one
// datagram out and one in; each key write done one of three ways:
// - Rename: the whole file written anew and renamed over the old one, the least a write that
//   never leaves a half-written file can do (the floor of the other benchmarks here);
// - InPlace: one byte written into the file, the least any write can do (no lock, no read);
// - Profile: the profile layer's own write, so that the rest of the tick is what is compared.
class Floor {
  public:
    enum class Writes { Rename, InPlace, Profile };

    Floor(const std::string& smdFile, const std::string& winIni, Writes writes)
        : smd_(smdFile), winIni_(winIni), temp_(smdFile + ".floor"), writes_(writes) {
        socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        timeval tv{0, 500000};
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        printer_.sin_family = AF_INET;
        printer_.sin_port = htons(9101);
        ::inet_pton(AF_INET, kAddress, &printer_.sin_addr);
        const int fd = ::open(smd_.c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t n = ::read(fd, buffer_, sizeof buffer_);
        ::close(fd);
        if (n <= 0) throw std::runtime_error("no SMD file");
        content_.assign(buffer_, static_cast<std::size_t>(n));
    }
    ~Floor() {
        ::close(socket_);
        ::unlink(temp_.c_str());
    }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    // True when the printer answered.
    bool Tick() {
        Read(smd_);  // msgSending
        Read(smd_);  // TonerLow
        Read(smd_);  // msgCode
        Write("PortInUse", "1");
        Read(winIni_);  // PrintPortInUse
        Write("STMreaddata", "1");
        ::sendto(socket_, "GetStatus;", 10, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&printer_),
                 sizeof printer_);
        const bool answered = ::recv(socket_, answer_, sizeof answer_, 0) > 0;
        Write("STMreaddata", "0");
        Write("PortInUse", "0");
        Read(smd_);  // IdenRet
        Read(smd_);  // Printing
        Read(smd_);  // MonitorTime
        return answered;
    }
    long long Moved() const { return moved_; }

  private:
    void Read(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        moved_ += ::read(fd, buffer_, sizeof buffer_);
        ::close(fd);
    }
    void Write(const char* key, const char* value) {
        if (writes_ == Writes::Profile) {
            moved_ += profile_.WriteString(smd_, "DRVMSG", key, value) ? 1 : 0;
            return;
        }
        if (writes_ == Writes::InPlace) {
            const int fd = ::open(smd_.c_str(), O_WRONLY | O_CLOEXEC);
            moved_ += ::pwrite(fd, content_.data(), 1, 0);
            ::close(fd);
            return;
        }
        const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        moved_ += ::write(fd, content_.data(), content_.size());
        ::close(fd);
        ::rename(temp_.c_str(), smd_.c_str());
    }

    std::string smd_;
    std::string winIni_;
    std::string temp_;
    Writes writes_;
    platform::ProfileStore profile_;
    std::string content_;
    int socket_ = -1;
    sockaddr_in printer_{};
    char buffer_[16384];
    char answer_[512];
    long long moved_ = 0;  // bytes the calls moved, so that nothing is optimised away
};

}  // namespace pollbench
