/*
 * Checks the simulated USB device's folder from making to removal: the constructor writes
 * hardware_id and two FIFOs, replaces what a killed run left, and throws on a folder holding any
 * other file. The destructor removes the folder again. A UsbClient plays the monitor to carry
 * bytes both ways, and FitToPipe is checked for cutting blocks at PIPE_BUF.
 */
#include "printer-sim/UsbDevice.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "UsbClient.h"
#include "support/TempDir.h"

namespace {

using printersim::UsbDevice;
using simtest::UsbClient;
using testsupport::TempDir;

// stat fails on a missing path, so false means absent or not a FIFO.
bool IsFifo(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

TEST(UsbDevice, MakesTheFolderAndRemovesItAgain) {
    TempDir dir;
    const std::string folder = dir / "a/device";
    {
        UsbDevice device(folder, "USB\\VID_0EFD&PID_0097&REV_0100");
        EXPECT_EQ(testsupport::ReadFile(folder + "/hardware_id"),
                  "USB\\VID_0EFD&PID_0097&REV_0100\n");
        EXPECT_TRUE(IsFifo(folder + "/PIPE00"));
        EXPECT_TRUE(IsFifo(folder + "/PIPE01"));
    }
    // Checked after the device's scope has closed, so the destructor removed the nested folder
    // that the constructor made.
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(UsbDevice, CarriesCommandsAndAnswers) {
    TempDir dir;
    UsbDevice device(dir / "device", "id");
    UsbClient monitor(dir / "device");
    ASSERT_TRUE(monitor.open());  // a non-blocking open for writing needs a reader

    EXPECT_FALSE(device.ReadCommand());
    monitor.Send("Version?");
    EXPECT_EQ(device.ReadCommand(), "Version?");

    // Drained is true before a write, false while the answer sits in the pipe, and true again once
    // the monitor has read it.
    EXPECT_TRUE(device.Drained());
    ASSERT_TRUE(device.Write("CODE=00001\r\n"));
    EXPECT_FALSE(device.Drained());
    EXPECT_EQ(monitor.Read(), "CODE=00001\r\n");
    EXPECT_TRUE(device.Drained());
}

TEST(UsbDevice, TakesOverWhatAKilledRunLeft) {
    TempDir dir;
    testsupport::WriteFile(dir / "device/hardware_id", "old\n");
    // A plain file where a FIFO belongs; the constructor must replace it rather than treat it as a
    // foreign file.
    testsupport::WriteFile(dir / "device/PIPE00", "");
    UsbDevice device(dir / "device", "new");
    EXPECT_EQ(testsupport::ReadFile(dir / "device/hardware_id"), "new\n");
    EXPECT_TRUE(IsFifo(dir / "device/PIPE00"));
}

TEST(UsbDevice, LeavesAFolderWithOtherFilesAlone) {
    TempDir dir;
    testsupport::WriteFile(dir / "device/notes.txt", "mine");
    EXPECT_THROW(UsbDevice(dir / "device", "id"), std::runtime_error);
    EXPECT_EQ(testsupport::ReadFile(dir / "device/notes.txt"), "mine");
    // The refusal comes before any pipe is made.
    EXPECT_FALSE(std::filesystem::exists(dir / "device/PIPE00"));
}

TEST(UsbDevice, CutsBlocksToOnePipeWriteEach) {
    const std::string big(PIPE_BUF + 100, 'X');
    // PIPE_BUF + 100 bytes become one full PIPE_BUF piece and a 100-byte rest. Short and empty
    // blocks stay one piece each, in order.
    const std::vector<std::string> pieces = UsbDevice::FitToPipe({"a", big, ""});
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", std::string(PIPE_BUF, 'X'),
                                                std::string(100, 'X'), ""}));
}

}  // namespace
