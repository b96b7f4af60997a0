// Every program explains itself: --help and --version print, end with 0 and touch no root.
// The failures a person meets first each say why in one line on standard error, while what
// the driver sees (keys, rows, exit statuses) stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "e2e/Harness.h"
#include "support/LoopbackAddress.h"
#include "support/TempDir.h"

namespace {

using e2e::Root;
using e2e::RunProgram;

// Each program is run with each option in a fresh folder whose root and home paths do not exist
// yet, with the display variables removed. Afterwards both paths must still be absent, standard
// error must be empty and the exit code must be 0.
TEST(Help, EveryProgramAnswersHelpAndVersionAndMakesNothing) {
    const struct {
        const char* name;
        const char* path;
    } programs[] = {{"KMX4410RS_PSM", KMX_PSM},
                    {"KMX4410RS_PSM_NET", KMX_PSM_NET},
                    {"KMX4410RS_EXEPrintLog_NET", KMX_PRINTLOG},
                    {"kmx4410rs-printer-sim", KMX_PRINTER_SIM},
                    {"kmx4410rs-driver-sim", KMX_DRIVER_SIM}};
    for (const auto& program : programs) {
        for (const char* option : {"--help", "--version"}) {
            testsupport::TempDir dir;
            const auto r = RunProgram(program.path, {option},
                                      {"KMX4410RS_ROOT=" + dir / "root", "HOME=" + dir / "home",
                                       "XDG_DATA_HOME=", "DISPLAY=", "WAYLAND_DISPLAY="});
            // Tags every failure below with the program and option being checked.
            SCOPED_TRACE(std::string(program.name) + " " + option);
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(r.err, "");
            EXPECT_FALSE(std::filesystem::exists(dir / "root"));
            EXPECT_FALSE(std::filesystem::exists(dir / "home"));
            // --version output must begin with the program's name and a space. --help output must
            // contain "sage: " followed by the name, which matches both "Usage:" and "usage:".
            if (std::string_view(option) == "--version") {
                EXPECT_TRUE(r.out.starts_with(std::string(program.name) + " ")) << r.out;
            } else {
                EXPECT_NE(r.out.find("sage: " + std::string(program.name)), std::string::npos)
                    << r.out;
            }
        }
    }
}

TEST(Reasons, AnUnusableRootSaysWhy) {
    // The root is placed under /proc. The run must still exit with 0, and the reason, which is
    // followed by the error text, goes to standard error.
    const auto r = RunProgram(KMX_PSM_NET, {"INI"}, {"KMX4410RS_ROOT=/proc/kmx4410rs-root"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("KMX4410RS_PSM_NET: cannot use the root folder /proc/kmx4410rs-root: "),
              std::string::npos)
        << r.err;
}

TEST(Reasons, APrinterThatDoesNotAnswerIsNamed) {
    const testsupport::LoopbackAddress address;
    Root root;
    root.UsePrinter(address.str());  // nobody listens there
    const auto r = RunProgram(KMX_PSM_NET, {"INI"}, root.Env());
    EXPECT_EQ(r.exitCode, 0);
    // The whole of standard error must be this one line, naming the address and UDP port 9101.
    EXPECT_EQ(r.err, "KMX4410RS_PSM_NET: the printer at " + address.str() +
                         " (UDP port 9101) did not answer\n");
    // With no answer, no data key is written and StmInUse is left at 0.
    EXPECT_EQ(root.Read(root.Smd(), "DRVGET", "FWVersion"), "<missing>");
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "StmInUse"), "0");
}

// A file the flags cannot be written to: said once, however many writes fail.
TEST(Reasons, AFailedWriteSaysWhyOnce) {
    const testsupport::LoopbackAddress address;
    Root root;
    root.UsePrinter(address.str());
    // win.ini is made read-only so every flag write of the JBG run fails. The file must still hold
    // exactly what it held before.
    ASSERT_EQ(::chmod(root.WinIni().c_str(), 0444), 0);
    const std::string before = testsupport::ReadFile(root.WinIni());
    const auto r = RunProgram(KMX_PSM_NET, {"JBG"}, root.Env());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err,
              "KMX4410RS_PSM_NET: cannot write " + root.WinIni() + ": the file is read-only\n");
    EXPECT_EQ(testsupport::ReadFile(root.WinIni()), before);
}

TEST(Reasons, AMissingPrintLogNamesTheInstallStep) {
    Root root;
    // Deleting the database that setup made is the only change. The run must still exit with 0,
    // and standard error must name the path and the setup program.
    std::filesystem::remove(root.path() + "/ProgramData/VELM/KMX4410RS/KMX4410RS.MDB");
    const auto r = RunProgram(KMX_PRINTLOG, {}, root.Env());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err,
              "KMX4410RS_EXEPrintLog_NET: the print job was not recorded: no print-log "
              "database at " +
                  root.path() +
                  "/ProgramData/VELM/KMX4410RS/KMX4410RS.MDB: make it with "
                  "kmx4410rs-setup\n");
}

}  // namespace
