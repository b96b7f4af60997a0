// kmx4410rs-setup as a person runs it: a root made from nothing, a root a driver already
// wrote, bad input, and the check.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "e2e/Harness.h"
#include "support/LoopbackAddress.h"
#include "support/TempDir.h"

namespace {

using e2e::RunProgram;

namespace fs = std::filesystem;

// Every file under a folder: its bytes and its modification time.
std::map<std::string, std::pair<std::string, std::int64_t>> Snapshot(const std::string& folder) {
    // Keys are full path strings and each value pairs the file's bytes with its modification time
    // in nanoseconds, e.g. 2 s and 5 ns gives 2000000005. Two equal snapshots therefore mean no
    // file was rewritten at all, not only that the bytes match.
    std::map<std::string, std::pair<std::string, std::int64_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        struct stat st {};
        ::stat(entry.path().c_str(), &st);
        files[entry.path().string()] = {testsupport::ReadFile(entry.path().string()),
                                        st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    }
    return files;
}

// A root and a home of its own: the environment a person's session would give.
class Place {
  public:
    std::string Root() const { return m_dir / "root"; }
    std::string Home() const { return m_dir / "home"; }
    std::string Autostart() const {
        return Home() + "/.config/autostart/org.kmx4410rs.Monitor.desktop";
    }
    // The XDG, trace and display variables are set empty rather than inherited from the test
    // runner, so the autostart entry is expected under HOME/.config/autostart.
    std::vector<std::string> Env() const {
        return {"KMX4410RS_ROOT=" + Root(),
                "HOME=" + Home(),
                "XDG_CONFIG_HOME=",
                "XDG_DATA_HOME=",
                "KMX4410RS_TRACE=",
                "KMX4410RS_USB_DEVICES=" + m_dir / "usb",
                "DISPLAY=",
                "WAYLAND_DISPLAY="};
    }
    e2e::Result Setup(const std::vector<std::string>& args) const {
        return RunProgram(KMX_SETUP, args, Env());
    }
    std::string SmdNet() const {
        return Root() + "/Program Files/VELM/KMX4410RS/KMX4410RS_SMD_NET.DAT";
    }
    std::string WinIni() const { return Root() + "/windows/win.ini"; }

  private:
    testsupport::TempDir m_dir;
};

// The second run must report nothing to do and leave every file under the root, and the autostart
// entry, with unchanged bytes and modification times.
TEST(Setup, AFreshRootWorksWithTheMonitorAndTheRecorderAndASecondRunChangesNothing) {
    const testsupport::LoopbackAddress address;
    const Place place;
    const auto first = place.Setup({"--network", address.str()});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("wrote PrintPortInUse=" + address.str()), std::string::npos);
    EXPECT_NE(first.out.find("made ProgramData/VELM/KMX4410RS/KMX4410RS.MDB"), std::string::npos);

    const auto before = Snapshot(place.Root());
    const auto autostart = testsupport::ReadFile(place.Autostart());
    const auto second = place.Setup({"--network", address.str()});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_NE(second.out.find("nothing to do"), std::string::npos) << second.out;
    EXPECT_EQ(Snapshot(place.Root()), before);
    EXPECT_EQ(testsupport::ReadFile(place.Autostart()), autostart);

    // The monitor asks the printer at that address, with no other setting made by hand.
    e2e::Root unused;  // the simulator's log and ready files live here
    // The simulator needs a Root only for its own log and ready files. The unrelated e2e::Root is
    // then also used as a plain INI reader and writer on place's files.
    e2e::Simulator sim = e2e::Simulator::Udp(unused, address.str());
    EXPECT_EQ(RunProgram(KMX_PSM_NET, {"INI"}, place.Env()).exitCode, 0);
    EXPECT_EQ(sim.Count("Version?"), 3);
    EXPECT_EQ(unused.Read(place.WinIni(), "DRVSTM", "Connect"), "1");

    // The recorder finds its database and table.
    unused.Write(place.SmdNet(), "PRINT", "UserName", "someone");
    // Run with no arguments, the recorder must print nothing on stderr. The later --list must show
    // the UserName written into the PRINT section just before.
    const auto recorded = RunProgram(KMX_PRINTLOG, {}, place.Env());
    EXPECT_TRUE(recorded.err.empty()) << recorded.err;
    EXPECT_NE(RunProgram(KMX_PRINTLOG, {"--list"}, place.Env()).out.find("someone"),
              std::string::npos);
}

TEST(Setup, TheFilesADriverWroteKeepEveryByte) {
    const Place place;
    const std::string smd = place.SmdNet();
    // Mixed CRLF and bare LF line ends and non-ASCII bytes make any re-encoding or line-end
    // normalisation show up as a byte difference.
    const std::string files[][2] = {
        {smd,
         "[DRVSPA]\r\nzPort=IP_127.0.0.77\r\nPrinting=1\n[DRVGET]\r\nFWVersion=\xB0\xE6 1\r\n"},
        {place.WinIni(),
         "; for 16-bit app support\r\n[fonts]\r\n[DRVSTM_KMX4410RS]\r\n"
         "PrintPortInUse=127.0.0.77\r\n"},
        {place.Root() + "/Program Files/VELM/VELMPRINTER.DAT", "[DRVMSG]\nmsgSending=1"},
        {place.Root() + "/windows/system32/spool/drivers/x64/3/KMX4410RS_RES_NET.DAT",
         "[FW_MSG]\r\nV_READY=\xBE\xCD\xD0\xF7\r\n"},
    };
    for (const auto& [path, bytes] : files) {
        fs::create_directories(fs::path(path).parent_path());
        testsupport::WriteFile(path, bytes);
    }
    const auto before = Snapshot(place.Root());

    // Every driver-written file must survive with bytes and modification time intact, and
    // --no-autostart must leave no autostart entry. after.at throws if a file vanished, which
    // gtest reports as a failure.
    const auto run = place.Setup({"--network", "127.0.0.5", "--no-autostart"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("kept zPort=IP_127.0.0.77"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("--force PrintPortInUse replaces it"), std::string::npos);
    const auto after = Snapshot(place.Root());
    for (const auto& [path, content] : before) EXPECT_EQ(after.at(path), content) << path;
    EXPECT_FALSE(fs::exists(place.Autostart()));

    // Forced, the one key changes and every other byte stays.
    EXPECT_EQ(place.Setup({"--network", "127.0.0.5", "--force", "zPort"}).exitCode, 0);
    std::string expected = files[0][1];
    expected.replace(expected.find("IP_127.0.0.77"), 13, "IP_127.0.0.5");
    EXPECT_EQ(testsupport::ReadFile(smd), expected);
    // win.ini keeps its old PrintPortInUse because only zPort was named after --force.
    EXPECT_EQ(testsupport::ReadFile(place.WinIni()), files[1][1]);
}

TEST(Setup, ABadCommandLineMakesNothing) {
    // The cases are a malformed address, a missing value, two modes at once, --force with --usb,
    // --check with a mode, and the option --root.
    const std::vector<std::string> cases[] = {
        {"--network", "999.1.1.1"},
        {"--network"},
        {"--network", "127.0.0.1", "--usb"},
        {"--usb", "--force", "Iden"},
        {"--check", "--network", "127.0.0.1"},
        {"--root", "/tmp"},
    };
    // A fresh Place per case makes the final fs::exists check prove that this run created nothing.
    // Exit code 2 sets these apart from the runtime failures that exit with 1.
    for (const auto& args : cases) {
        const Place place;
        const auto run = place.Setup(args);
        EXPECT_EQ(run.exitCode, 2) << args[0];
        EXPECT_TRUE(run.err.starts_with("kmx4410rs-setup: ")) << run.err;
        EXPECT_TRUE(run.out.empty());
        EXPECT_FALSE(fs::exists(place.Root())) << args[0];
    }
}

TEST(Setup, ARootItCannotWriteIsRefused) {
    const Place place;
    const std::string blocker = place.Home() + "-file";
    testsupport::WriteFile(blocker, "a file, not a folder");
    std::vector<std::string> env = place.Env();
    // This KMX4410RS_ROOT comes after the one from Env, and the test expects the later one to take
    // effect. Its parent is a regular file, so the folder cannot be made.
    env.push_back("KMX4410RS_ROOT=" + blocker + "/root");
    const auto run = RunProgram(KMX_SETUP, {"--usb"}, env);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot make the folder " + blocker), std::string::npos) << run.err;
    // HOME is never created either, so the failure stops the run before the autostart entry is
    // written.
    EXPECT_FALSE(fs::exists(place.Home()));

    // A folder the user may not write into; as root, the test plays an ordinary user.
    if (::geteuid() == 0) {
        std::vector<std::string> args{"--reuid=65534", "--regid=65534", "--clear-groups", KMX_SETUP,
                                      "--usb"};
        const auto denied = RunProgram("/usr/bin/setpriv", args, place.Env());
        EXPECT_EQ(denied.exitCode, 1);
        EXPECT_NE(denied.err.find("Permission denied"), std::string::npos) << denied.err;
    }
}

TEST(Setup, TheCheckTellsWhatIsMissingAndChangesNothing) {
    const Place place;
    // On an empty root the check exits with 1, lists what is absent, and must not create the root.
    const auto fresh = place.Setup({"--check"});
    EXPECT_EQ(fresh.exitCode, 1);
    EXPECT_NE(fresh.out.find("missing windows/win.ini"), std::string::npos) << fresh.out;
    EXPECT_NE(fresh.out.find("problem no printer set up"), std::string::npos);
    EXPECT_FALSE(fs::exists(place.Root()));

    ASSERT_EQ(place.Setup({"--usb"}).exitCode, 0);
    // The snapshot taken after setup shows that a passing check rewrites nothing.
    const auto before = Snapshot(place.Root());
    const auto ready = place.Setup({"--check"});
    EXPECT_EQ(ready.exitCode, 0) << ready.out;
    EXPECT_NE(ready.out.find("ok      USB printer on port USB001"), std::string::npos);
    EXPECT_EQ(Snapshot(place.Root()), before);

    // A print log without its table, and a printer address that is no address.
    testsupport::WriteFile(place.Root() + "/ProgramData/VELM/KMX4410RS/KMX4410RS.MDB", "");
    e2e::Root helper;
    helper.Write(place.WinIni(), "DRVSTM_KMX4410RS", "PrintPortInUse", "printer.local");
    const auto wrong = place.Setup({"--check"});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_NE(wrong.out.find("missing table PRINTDOC_NET"), std::string::npos) << wrong.out;
    EXPECT_NE(wrong.out.find("'printer.local' is not an IPv4 address"), std::string::npos);
}

// The autostart entry starts the window mode of the chosen monitor, with the root passed on
// when it is not the default, quoted so that a folder with blanks stays one argument.
TEST(Setup, TheAutostartEntryStartsTheChosenMonitorsWindow) {
    const Place place;
    std::vector<std::string> env = place.Env();
    // The blank in the folder name forces the Exec line to quote the whole KMX4410RS_ROOT=...
    // argument.
    const std::string root = place.Home() + "/My Printer/root";
    env.push_back("KMX4410RS_ROOT=" + root);
    ASSERT_EQ(RunProgram(KMX_SETUP, {"--usb"}, env).exitCode, 0);
    const std::string entry = testsupport::ReadFile(place.Autostart());
    const std::string monitor = fs::path(KMX_PSM).string();
    EXPECT_NE(entry.find("\nExec=env \"KMX4410RS_ROOT=" + root + "\" " + monitor + " STM\n"),
              std::string::npos)
        << entry;
    EXPECT_NE(entry.find("\nTerminal=false\n"), std::string::npos);
    // The validator gets an empty environment. Exit 0 with empty stdout means no errors and no
    // hints either.
    const auto validate = RunProgram("/usr/bin/desktop-file-validate", {place.Autostart()}, {});
    EXPECT_EQ(validate.exitCode, 0) << validate.out << validate.err;
    EXPECT_EQ(validate.out, "");
}

}  // namespace
