/*
 * Tests UsbChannel and CNorvUsb against LinuxUsbDeviceLayer pointed at a temporary devices folder,
 * where each FifoPrinter plays one printer folder with a hardware_id file and the pipes PIPE00
 * (written) and PIPE01 (read). The fixture chains layer, channel and CNorvUsb over one
 * ProfileStore, and the tests check the DRVMSG keys they leave in the SMD file. Connect runs
 * discovery and authentication, and Transact then exchanges commands through pipes opened for that
 * call. The cases cover matching by hardware ID, authentication retries, a busy or vanished
 * device, time-outs and how answers are cut.
 */
#include "transport/usb/UsbChannel.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/ProfileStore.h"
#include "platform/Trace.h"
#include "platform/UniqueFd.h"
#include "platform/UsbDeviceLayer.h"
#include "support/FifoPrinter.h"
#include "support/TempDir.h"
#include "transport/CNorvUsb.h"

namespace {

using testsupport::FifoPrinter;
using transport::Build;
using transport::CNorvUsb;
using transport::UsbChannel;

// The hardware ID the discovery cases treat as the matching printer.
constexpr const char* kPrinterId = "USB\\VID_0EFD&PID_0097&REV_0100";
// The authentication answer that is accepted: Iden gets this value and IdenRet becomes 0.
constexpr const char* kIdentity = "417730ABCDQVT123";

// Concatenates the chunks a FifoPrinter received, so a comparison does not depend on how the bytes
// were split between reads.
std::string Joined(const std::vector<std::string>& parts) {
    std::string all;
    for (const std::string& p : parts) all += p;
    return all;
}

// Builds the expected byte stream of n back-to-back requests, e.g. three requests for three
// authentication attempts.
std::string Repeated(const std::string& s, std::size_t n) {
    std::string all;
    for (std::size_t i = 0; i < n; ++i) all += s;
    return all;
}

// Counts the entries in /proc/self/fd. The iterator's own descriptor is counted every time, so two
// counts taken this way can still be compared.
int OpenDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// Members are built in declaration order. dir comes before the paths derived from it, layer before
// channel, and channel before t, so reordering them would use unbuilt objects.
class UsbChannelTest : public testing::Test {
  protected:
    testsupport::TempDir dir;
    std::string devices = dir / "devices";
    std::string smd = dir / "KMX4410RS_SMD.DAT";
    platform::ProfileStore profile;
    platform::Trace trace;
    platform::LinuxUsbDeviceLayer layer{devices};
    UsbChannel channel{layer, profile, {smd, dir / "win.ini"}, trace, {400}};
    CNorvUsb t{Build::Usb, channel, profile, smd, trace};

    // The layer lists this folder, so it must exist even in tests that add no printer.
    void SetUp() override { std::filesystem::create_directories(devices); }
    // A key that was never written reads as <missing>, which lets the tests tell an untouched file
    // from an empty value.
    std::string Key(const char* key) {
        return profile.ReadString(smd, "DRVMSG", key, "<missing>", 300);
    }
    std::string RawSmd() { return testsupport::ReadFile(smd); }
};

// Matching ignores case and anything after the product ID, while a different VID or PID, or an
// empty ID, finds nothing. Each FifoPrinter lives for one iteration at the same path.
TEST_F(UsbChannelTest, DiscoveryMatchesThePrinterByItsHardwareId) {
    const struct {
        const char* id;
        bool found;
    } cases[] = {
        {"USB\\VID_0EFD&PID_0097&REV_0100", true},       {"usb\\vid_0efd&pid_0097", true},
        {"USB\\VID_0EFD&PID_0097&REV_FFFF&MI_00", true}, {"USB\\VID_0EFD&PID_0098&REV_0100", false},
        {"USB\\VID_0EFE&PID_0097&REV_0100", false},      {"", false}};
    for (const auto& c : cases) {
        FifoPrinter device(devices + "/a", c.id);
        EXPECT_EQ(channel.ProbePrinter(), c.found ? 1 : 0) << c.id;
    }
}

// Folders are taken in name order. 0-other fails the ID check, 1-first is chosen and 2-second
// never receives a byte.
TEST_F(UsbChannelTest, OfTwoPrintersTheFirstInOrderIsUsed) {
    FifoPrinter other(devices + "/0-other", "USB\\VID_0EFD&PID_0001");
    FifoPrinter first(devices + "/1-first", kPrinterId);
    FifoPrinter second(devices + "/2-second", kPrinterId);
    first.Script({}, kIdentity);
    second.Script({}, kIdentity);
    EXPECT_EQ(t.Connect(1), 1);
    EXPECT_EQ(channel.m_szWritePipe, devices + "/1-first/PIPE00");
    EXPECT_EQ(channel.m_szReadPipe, devices + "/1-first/PIPE01");
    EXPECT_TRUE(second.Received().empty());
}

TEST_F(UsbChannelTest, ADevicePathOverTheLimitIsNotFound) {
    // The path is devices.size() + 1 + (260 - devices.size()) = 261 characters, one past 260.
    const std::string name(260 - devices.size(), 'd');  // the path is 261 characters long
    FifoPrinter device(devices + "/" + name, kPrinterId);
    EXPECT_EQ(channel.ProbePrinter(), 0);
    EXPECT_EQ(t.Connect(1), 0);
}

// Probing only reads: the SMD file is never created and m_bPresent stays 0.
TEST_F(UsbChannelTest, ProbeWritesNothing) {
    FifoPrinter device(devices + "/a", kPrinterId);
    EXPECT_EQ(channel.ProbePrinter(), 1);
    EXPECT_FALSE(std::filesystem::exists(smd));
    EXPECT_EQ(t.m_bPresent, 0);
}

TEST_F(UsbChannelTest, AuthenticationAnswers) {
    // Built with an explicit length so the request can hold any bytes.
    const std::string request(UsbChannel::kAuthenticationRequest,
                              UsbChannel::kAuthenticationLength);
    // Each wrong answer brings another request, up to five. The third case is accepted on its
    // third answer after three requests, while five wrong answers end with IdenRet 1. Connect
    // still returns 1 and marks the printer present either way.
    const struct {
        std::deque<std::optional<std::string>> answers;
        const char* idenRet;
        const char* iden;
        std::size_t requests;
    } cases[] = {
        {{kIdentity}, "0", kIdentity, 1},
        {{"5281649037261548"}, "0", "", 1},  // one blank, which the profile read trims
        {{"417730ABCDQVT1234", "417730ABCDXYZ123", kIdentity}, "0", kIdentity, 3},
        {{"wrong", "wrong", "wrong", "wrong", "wrong"}, "1", "", 5},
        // After the time-out the requests still go out, but nothing more is read.
        {{std::nullopt}, "1", "", 5},
    };
    for (const auto& c : cases) {
        FifoPrinter device(devices + "/a", kPrinterId);
        device.Script(c.answers);
        EXPECT_EQ(t.Connect(1), 1);
        EXPECT_EQ(t.m_bPresent, 1);
        EXPECT_EQ(Key("IdenRet"), c.idenRet);
        EXPECT_EQ(Key("Iden"), c.iden);
        EXPECT_EQ(Key("STMreaddata"), "0");
        // The device thread may still be reading what was written last.
        const std::string expected = Repeated(request, c.requests);
        // Waits at most 200 × 5 ms = 1 s for the device thread to collect the expected bytes.
        for (int i = 0; i < 200 && Joined(device.Received()).size() < expected.size(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(Joined(device.Received()), expected);
    }
}

// The raw file keeps the single blank that Key's profile read trims to an empty string.
TEST_F(UsbChannelTest, IdentityLessAnswerWritesOneBlank) {
    FifoPrinter device(devices + "/a", kPrinterId);
    device.Script({"5281649037261548"});
    t.Connect(1);
    EXPECT_NE(RawSmd().find("Iden= \r\n"), std::string::npos);
}

// The first Connect finds an empty folder. The folder is then given an ID but mode 0, so the
// device check fails and no key is written.
TEST_F(UsbChannelTest, NoPrinterNoDeviceCheckNoKeys) {
    EXPECT_EQ(t.Connect(1), 0);
    std::filesystem::create_directories(devices + "/a");
    testsupport::WriteFile(devices + "/a/hardware_id", kPrinterId);
    ::chmod((devices + "/a").c_str(), 0);  // the device check fails (not for root: no pipes)
    EXPECT_EQ(t.Connect(1), 0);
    EXPECT_EQ(t.m_bPresent, 0);
    EXPECT_EQ(Key("IdenRet"), "<missing>");
    ::chmod((devices + "/a").c_str(), 0755);
}

// A hardware ID that is a FIFO has no first line to wait for: the device simply does not match.
TEST_F(UsbChannelTest, AHardwareIdThatIsAFifoMatchesNothingAtOnce) {
    std::filesystem::create_directories(devices + "/a");
    // Reading a FIFO would wait for a writer, and the two-second bound shows Connect does not
    // wait.
    ASSERT_EQ(::mkfifo((devices + "/a/hardware_id").c_str(), 0666), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(t.Connect(1), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// Another program holding the device (here: its folder's lock) makes the printer absent at
// once, as usblp's EBUSY does; nothing is written and nothing waits.
TEST_F(UsbChannelTest, ADeviceHeldElsewhereIsBusyAndThePrinterAbsent) {
    FifoPrinter device(devices + "/a", kPrinterId);
    device.Script({kIdentity});
    {
        // The lock is held only inside this block. Once UniqueFd closes it, the next Connect finds
        // the printer again.
        const platform::UniqueFd other(::open((devices + "/a").c_str(), O_RDONLY | O_DIRECTORY));
        ASSERT_EQ(::flock(other.get(), LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(t.Connect(1), 0);
        EXPECT_EQ(t.m_bPresent, 0);
        EXPECT_EQ(Key("IdenRet"), "<missing>");
    }
    EXPECT_EQ(t.Connect(1), 1);
}

// The device is opened once for both pipes; while one channel has it open, a second channel
// (a second monitor) finds it busy, and finds it again once the first lets go.
TEST_F(UsbChannelTest, WhileOneChannelHasTheDeviceASecondIsRefused) {
    FifoPrinter device(devices + "/a", kPrinterId);
    // Two identity answers: one for this channel's Connect and one for the second channel's
    // Connect after the first lets go.
    device.Script({kIdentity, kIdentity}, "Status=Ready CODE=10001\r\n");
    ASSERT_EQ(t.Connect(1), 1);
    ASSERT_EQ(channel.OpenPipes(UsbChannel::kWriteSide | UsbChannel::kReadSide), 1);
    platform::LinuxUsbDeviceLayer otherLayer{devices};
    // The second channel has its own layer and SMD file but shares the profile store.
    UsbChannel other{otherLayer, profile, {dir / "other.DAT", dir / "win.ini"}, trace, {400}};
    CNorvUsb second{Build::Usb, other, profile, dir / "other.DAT", trace};
    EXPECT_EQ(second.Connect(1), 0);
    channel.ClosePipes();
    EXPECT_EQ(second.Connect(1), 1);
    EXPECT_EQ(second.Transact("Status?", 1), 1);
}

TEST_F(UsbChannelTest, ExchangeOpensAndClosesThePipesEachTime) {
    FifoPrinter device(devices + "/a", kPrinterId);
    device.Script({kIdentity}, "Status=Ready CODE=10001\r\n");
    ASSERT_EQ(t.Connect(1), 1);
    const int before = OpenDescriptors();
    // The device gets four writes: the authentication request and three Status? commands, as in
    // the silent-printer test.
    EXPECT_EQ(t.Transact("Status?", 3), 1);
    EXPECT_EQ(t.m_Results[0].nCode, 10001);
    // Equal descriptor counts and both handles back at -1 show Transact closes what it opened.
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(channel.m_hWrite, -1);
    EXPECT_EQ(channel.m_hRead, -1);
    EXPECT_EQ(device.Received().size(), 4u);
}

// The second scripted answer never comes, so the exchange times out once and the printer is marked
// absent.
TEST_F(UsbChannelTest, ASilentPrinterCostsOneTimeOutAndIsLost) {
    FifoPrinter device(devices + "/a", kPrinterId);
    device.Script({kIdentity, std::nullopt});
    ASSERT_EQ(t.Connect(1), 1);
    EXPECT_EQ(t.Transact("Status?", 3), 0);
    EXPECT_EQ(t.m_bPresent, 0);
    // One wait: the passes after the time-out write but do not read.
    for (int i = 0; i < 200 && Joined(device.Received()).size() < 16u + 3 * 7u; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(Joined(device.Received()).size(), 16u + 3 * 7u);
}

TEST_F(UsbChannelTest, AVanishedDeviceFailsWithoutHanging) {
    auto device = std::make_unique<FifoPrinter>(devices + "/a", kPrinterId);
    device->Script({kIdentity});
    ASSERT_EQ(t.Connect(1), 1);
    device->Stop();  // nobody reads PIPE00 any more
    EXPECT_EQ(t.Transact("Status?", 1), 0);
    EXPECT_EQ(t.m_bPresent, 0);
    device.reset();  // the folder is gone too
    // Marked present by hand, to show that a missing folder also clears the flag.
    t.m_bPresent = 1;
    EXPECT_EQ(t.Transact("Status?", 1), 0);
    EXPECT_EQ(t.m_bPresent, 0);
    EXPECT_EQ(t.Connect(1), 0);
}

// A printer that died leaves its folder behind: not a present device, so neither found nor
// probed, and no authentication failure is written for it.
TEST_F(UsbChannelTest, ADeadDevicesFolderIsNoPrinter) {
    FifoPrinter device(devices + "/a", kPrinterId);
    device.Script({kIdentity});
    ASSERT_EQ(t.Connect(1), 1);
    // Snapshot of the SMD file, which must stay byte for byte the same after the failed Connect.
    const std::string keys = RawSmd();
    device.Stop();  // the folder stays
    EXPECT_EQ(channel.ProbePrinter(), 0);
    EXPECT_EQ(t.Connect(1), 0);
    EXPECT_EQ(RawSmd(), keys);
}

TEST_F(UsbChannelTest, OpeningOnlyTheReadSideDecidesByTheReadSide) {
    FifoPrinter device(devices + "/a", kPrinterId);
    device.Script({kIdentity});
    ASSERT_EQ(t.Connect(1), 1);
    device.Stop();  // the write pipe has no reader now; the read pipe still opens
    // Returns 1 although the write handle stays -1: with both sides asked for, the read side
    // decides the result.
    EXPECT_EQ(channel.OpenPipes(UsbChannel::kWriteSide | UsbChannel::kReadSide), 1);
    EXPECT_EQ(channel.m_hWrite, -1);
    channel.ClosePipes();
}

TEST_F(UsbChannelTest, AnswersAreTextCutAtNulOrTheBuffer) {
    FifoPrinter device(devices + "/a", kPrinterId);
    // The answers are the identity, then ab NUL cd, which reads as 2 bytes, then 512 x's, which
    // fill the whole buffer and read as 512.
    device.Script({kIdentity, std::string("ab\0cd", 5), std::string(512, 'x')});
    ASSERT_EQ(t.Connect(1), 1);
    char buffer[512];
    ASSERT_EQ(channel.OpenPipes(3), 1);
    EXPECT_EQ(channel.WritePipe("a", 1, 3), 1);
    EXPECT_EQ(channel.ReadPipe(buffer, sizeof buffer), 2);
    EXPECT_EQ(channel.WritePipe("b", 1, 3), 1);
    EXPECT_EQ(channel.ReadPipe(buffer, sizeof buffer), 512);
    channel.ClosePipes();
}

TEST_F(UsbChannelTest, DrainReadReadsOneBlockThroughTheReadPipeOnly) {
    FifoPrinter device(devices + "/a", kPrinterId);
    device.Script({kIdentity});
    ASSERT_EQ(t.Connect(1), 1);
    // Returns true when nothing comes and leaves the read pipe closed. A missing read pipe makes
    // it return false.
    EXPECT_TRUE(channel.DrainRead());  // nothing comes: one short time-out
    EXPECT_EQ(channel.m_hRead, -1);
    channel.m_szReadPipe = dir / "missing/PIPE01";
    EXPECT_FALSE(channel.DrainRead());
}

}  // namespace
