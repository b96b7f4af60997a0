/*
 * These tests drive UdpChannel under a Network-build CNorvUsb, using real loopback sockets wrapped
 * by FlakySockets and a LoopbackPrinter that replays scripted answers. The printer's address is
 * read from PrintPortInUse in win.ini, and a successful exchange writes Connect "1" there. The
 * tests follow when the socket is opened, kept or closed, when presence is lost, and what the
 * trace records. The 300 in the channel settings is the receive time-out that the trace reports in
 * milliseconds.
 */
#include "transport/udp/UdpChannel.h"

#include <gtest/gtest.h>

#include "platform/ProfileStore.h"
#include "platform/SocketLayer.h"
#include "platform/Trace.h"
#include "support/LoopbackAddress.h"
#include "support/LoopbackPrinter.h"
#include "support/TempDir.h"
#include "transport/CNorvUsb.h"

namespace {

using testsupport::LoopbackPrinter;
using transport::Build;
using transport::CNorvUsb;
using transport::UdpChannel;

// Real sockets, with the failures a test asks for.
class FlakySockets : public platform::PosixSocketLayer {
  public:
    // When set, openFails makes Open return -1 without counting. opened counts real opens, which
    // lets tests see whether a socket was reused.
    bool openFails = false;
    bool bindFails = false;
    int sendFailures = 0;
    int opened = 0;

    int Open() override {
        if (openFails) return -1;
        ++opened;
        return PosixSocketLayer::Open();
    }
    bool BindAny(int s) override { return !bindFails && PosixSocketLayer::BindAny(s); }
    bool SendTo(int s, const char* d, std::size_t n, const std::string& a,
                std::uint16_t p) override {
        // Each call while failures remain uses one up and reports failure without sending.
        if (sendFailures > 0) {
            --sendFailures;
            return false;
        }
        return PosixSocketLayer::SendTo(s, d, n, a, p);
    }
};

class UdpChannelTest : public testing::Test {
  protected:
    testsupport::TempDir dir;
    std::string winIni = dir / "win.ini";
    std::string smd = dir / "KMX4410RS_SMD_NET.DAT";
    platform::ProfileStore profile;
    platform::Trace trace;
    FlakySockets sockets;
    UdpChannel channel{sockets, profile, {smd, winIni}, trace, {9101, 300}};
    CNorvUsb t{Build::Network, channel, profile, smd, trace};

    void UsePrinter(const std::string& address) {
        profile.WriteString(winIni, "DRVSTM_KMX4410RS", "PrintPortInUse", address);
    }
    std::string Connected() {
        return profile.ReadString(winIni, "DRVSTM_KMX4410RS", "Connect", "-", 8);
    }
};

// Connect reports success and sets presence without opening a socket or writing Connect; that key
// is written only after an answered exchange.
TEST_F(UdpChannelTest, ConnectTouchesNoNetworkAndAlwaysSucceeds) {
    EXPECT_EQ(t.Connect(5), 1);
    EXPECT_EQ(t.m_bPresent, 1);
    EXPECT_EQ(sockets.opened, 0);
    EXPECT_EQ(Connected(), "-");
}

// The address is read again before each send. Changing PrintPortInUse between exchanges reaches
// the second printer without a new Connect, over the same socket.
TEST_F(UdpChannelTest, ExchangeReachesTheAddressReadBeforeEachSend) {
    const testsupport::LoopbackAddress address;
    const testsupport::LoopbackAddress address2;
    LoopbackPrinter first(address.str());
    LoopbackPrinter second(address2.str());
    first.Script({}, "CODE=00001\r\n");
    second.Script({}, "CODE=00005\r\n");
    UsePrinter(address.str());
    t.Connect(0);
    EXPECT_EQ(t.Transact("Status?", 3), 1);
    EXPECT_EQ(first.Received(), (std::vector<std::string>{"Status?", "Status?", "Status?"}));
    EXPECT_EQ(Connected(), "1");
    UsePrinter(address2.str());
    EXPECT_EQ(t.Transact("Status?", 1), 1);
    EXPECT_EQ(t.m_Results[0].nCode, 5);
    EXPECT_EQ(second.Received().size(), 1u);
    EXPECT_EQ(sockets.opened, 1);  // the socket stays open between exchanges
}

// The answer comes from a different loopback address than the one sent to, and it still counts.
TEST_F(UdpChannelTest, AnswerFromAnotherSenderAddressIsAccepted) {
    const testsupport::LoopbackAddress address;
    const testsupport::LoopbackAddress address2;
    LoopbackPrinter printer(address.str(), address2.str());
    printer.Script({}, "CODE=00001\r\n");
    UsePrinter(address.str());
    t.Connect(0);
    EXPECT_EQ(t.Transact("Status?", 1), 1);
}

// Silence on the first pass fails the exchange, clears presence and closes the socket, so the
// other two passes send nothing. Writing Connect "0" alone does not reopen the socket; only
// Connect does, and that is the second open.
TEST_F(UdpChannelTest, SilenceClosesTheSocketAndTheNextConnectStartsOver) {
    const testsupport::LoopbackAddress address;
    LoopbackPrinter printer(address.str());
    printer.Script({std::nullopt}, "CODE=00001\r\n");
    UsePrinter(address.str());
    t.Connect(0);
    EXPECT_EQ(t.Transact("Status?", 3), 0);
    EXPECT_EQ(t.m_bPresent, 0);
    EXPECT_EQ(channel.m_bSocketReady, 0);
    EXPECT_EQ(printer.Received().size(), 1u);  // later passes fail without traffic
    profile.WriteString(winIni, "DRVSTM_KMX4410RS", "Connect", "0");
    EXPECT_EQ(t.Transact("Status?", 1), 0);  // nothing until the next Connect
    t.Connect(0);
    EXPECT_EQ(t.Transact("Status?", 1), 1);
    EXPECT_EQ(Connected(), "1");
    EXPECT_EQ(sockets.opened, 2);
}

// Both an open failure and a bind failure lose the printer. After the bind failure, m_hSocket is
// -1, so the unbound socket is not kept.
TEST_F(UdpChannelTest, SocketThatCannotBeMadeOrBoundLosesThePrinter) {
    const testsupport::LoopbackAddress address;
    UsePrinter(address.str());
    sockets.openFails = true;
    t.Connect(0);
    EXPECT_EQ(t.Transact("Status?", 1), 0);
    EXPECT_EQ(t.m_bPresent, 0);
    sockets.openFails = false;
    sockets.bindFails = true;
    t.Connect(0);
    EXPECT_EQ(channel.SendText("Status?", 3), 0);
    EXPECT_EQ(t.m_bPresent, 0);
    EXPECT_EQ(channel.m_hSocket, -1);
}

// The third argument is the number of attempts. With 2 failures the third attempt gets through and
// returns 1. With 3 failures every attempt fails, so it returns 0 and presence is lost.
TEST_F(UdpChannelTest, ASendThatNeedsItsLastAttemptStillSucceeds) {
    const testsupport::LoopbackAddress address;
    LoopbackPrinter printer(address.str());
    UsePrinter(address.str());
    t.Connect(0);
    sockets.sendFailures = 2;
    EXPECT_EQ(channel.SendDatagram("x", 1, 3), 1);
    EXPECT_EQ(t.m_bPresent, 1);
    sockets.sendFailures = 3;
    EXPECT_EQ(channel.SendDatagram("x", 1, 3), 0);
    EXPECT_EQ(t.m_bPresent, 0);
}

// A name that is not an address makes the send fail and loses the printer.
TEST_F(UdpChannelTest, ABadAddressIsAFailedSendNotABroadcast) {
    UsePrinter("not.an.address");
    t.Connect(0);
    EXPECT_EQ(channel.SendText("Status?", 3), 0);
    EXPECT_EQ(t.m_bPresent, 0);
}

// The length returned stops at the first NUL ("ab\0cd" gives 2) and never exceeds the buffer: 512-
// and 700-byte datagrams both give 512.
TEST_F(UdpChannelTest, AnswersAreTextCutAtNulOrTheBuffer) {
    const testsupport::LoopbackAddress address;
    LoopbackPrinter printer(address.str());
    printer.Script({std::string("ab\0cd", 5), std::string(512, 'x'), std::string(700, 'y')});
    UsePrinter(address.str());
    t.Connect(0);
    char buffer[512];
    EXPECT_EQ(channel.SendText("a", 1), 1);
    EXPECT_EQ(channel.ReceiveDatagram(buffer, sizeof buffer), 2);
    EXPECT_EQ(channel.SendText("b", 1), 1);
    EXPECT_EQ(channel.ReceiveDatagram(buffer, sizeof buffer), 512);
    EXPECT_EQ(channel.SendText("c", 1), 1);
    EXPECT_EQ(channel.ReceiveDatagram(buffer, sizeof buffer), 512);
}

// Any answer counts, even one without records, and STMreaddata becomes "0". Silence on the second
// call returns 0 and loses the printer. The third call, made while the printer is absent, sends
// nothing, so only two "GetStatus;" datagrams arrive.
TEST_F(UdpChannelTest, StatusCheckCountsAnyAnswer) {
    const testsupport::LoopbackAddress address;
    LoopbackPrinter printer(address.str());
    printer.Script({"no result lines\r\n", std::nullopt});
    UsePrinter(address.str());
    t.Connect(0);
    EXPECT_EQ(t.CheckStatusByDatagram(), 1);
    EXPECT_EQ(t.m_nResults, 0);
    EXPECT_EQ(printer.Received(), std::vector<std::string>{"GetStatus;"});
    EXPECT_EQ(profile.ReadString(smd, "DRVMSG", "STMreaddata", "-", 8), "0");
    EXPECT_EQ(t.CheckStatusByDatagram(), 0);
    EXPECT_EQ(t.CheckStatusByDatagram(), 0);  // absent: nothing is sent
    EXPECT_EQ(printer.Received().size(), 2u);
}

// The trace says what happened, not what was about to: each send after it went out, with its
// result; the time-out; a send the system refused, with its error.
TEST(UdpChannelTrace, TellsWhatHappened) {
    // The expected trace follows this order. The first pass's send succeeds, times out after 300
    // ms, and produces an empty answer. The next two passes find the socket closed and log failed
    // sends. For the bad address, the system's error is logged before the send it belongs to.
    const testsupport::LoopbackAddress address;
    testsupport::TempDir dir;
    const std::string winIni = dir / "win.ini";
    const std::string smd = dir / "KMX4410RS_SMD_NET.DAT";
    const platform::Trace trace(dir / "trace.jsonl");
    platform::ProfileStore profile;
    platform::PosixSocketLayer sockets;
    UdpChannel channel{sockets, profile, {smd, winIni}, trace, {9101, 300}};
    CNorvUsb t{Build::Network, channel, profile, smd, trace};
    LoopbackPrinter printer(address.str());
    printer.Script({std::nullopt});
    profile.WriteString(winIni, "DRVSTM_KMX4410RS", "PrintPortInUse", address.str());
    t.Connect(0);
    EXPECT_EQ(t.Transact("Status?", 3), 0);
    profile.WriteString(winIni, "DRVSTM_KMX4410RS", "PrintPortInUse", "no.such.address");
    t.Connect(0);
    EXPECT_EQ(t.Transact("Version?", 1), 0);
    EXPECT_EQ(testsupport::ReadFile(dir / "trace.jsonl"),
              R"({"event":"send","command":"Status?","ok":true}
{"event":"timeout","ms":300}
{"event":"answer","codes":[]}
{"event":"send","command":"Status?","ok":false}
{"event":"send","command":"Status?","ok":false}
{"event":"write-failed","address":"no.such.address","error":"Invalid argument"}
{"event":"send","command":"Version?","ok":false}
)");
    // Only the first datagram ever reached the printer.
    EXPECT_EQ(printer.Received().size(), 1u);
}

}  // namespace
