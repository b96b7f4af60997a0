/*
 * Tests printersim::Outbox through Wire callbacks that record what it writes. Deliveries are added
 * with a due time and flushed at times the test chooses. UDP blocks go out when due, in time
 * order. The USB blocks of one answer go out one at a time, each after the reader drained the
 * previous one or after kUsbBound. A dying delivery calls the death callback only once its last
 * block is out.
 */
#include "printer-sim/Outbox.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using printersim::Clock;
using printersim::Delivery;
using printersim::Outbox;

// Records what the outbox writes; the monitor's reads are simulated by `drained`.
struct Wire {
    std::vector<std::string> udp;
    std::vector<std::string> usb;
    // Read by the drained callback; each USB write clears it and the test sets it to simulate the
    // monitor's read.
    bool drained = true;
    // Makes every USB write fail, as a full pipe would.
    bool full = false;
    int deaths = 0;

    // Order: UDP send, USB write returning whether it succeeded, the drained query, and the death
    // callback counted in deaths.
    printersim::Channels Channels() {
        return {[this](const sockaddr_in&, std::string_view bytes) { udp.emplace_back(bytes); },
                [this](std::string_view bytes) {
                    if (full) return false;
                    usb.emplace_back(bytes);
                    drained = false;
                    return true;
                },
                [this] { return drained; }, [this] { ++deaths; }};
    }
};

const Clock::time_point t0{};

Delivery Udp(Clock::time_point due, std::vector<std::string> blocks) {
    // Fields in order: due time, USB flag, destination, blocks, and dieAfter, which Dying sets.
    return Delivery{due, false, sockaddr_in{}, std::move(blocks), false};
}

Delivery Usb(Clock::time_point due, std::vector<std::string> blocks) {
    return Delivery{due, true, sockaddr_in{}, std::move(blocks), false};
}

Delivery Dying(Delivery delivery) {
    delivery.dieAfter = true;
    return delivery;
}

TEST(Outbox, SendsUdpWhenDueInTimeOrder) {
    Wire wire;
    Outbox outbox(wire.Channels());
    outbox.Add(Udp(t0 + 300ms, {"slow"}));
    outbox.Add(Udp(t0, {"a", "b"}));
    outbox.Add(Udp(t0 + 100ms, {"later"}));
    outbox.Add(Udp(t0, {}));  // silence
    // Wait gives the time until the earliest due delivery: 0 when one is due now.
    EXPECT_EQ(outbox.Wait(t0), 0ms);
    outbox.Flush(t0);
    EXPECT_EQ(wire.udp, (std::vector<std::string>{"a", "b"}));
    // At 50ms the next delivery is due at 100ms, so 50ms remain.
    EXPECT_EQ(outbox.Wait(t0 + 50ms), 50ms);
    outbox.Flush(t0 + 300ms);
    EXPECT_EQ(wire.udp, (std::vector<std::string>{"a", "b", "later", "slow"}));
    EXPECT_TRUE(outbox.Idle());
    EXPECT_EQ(outbox.Wait(t0 + 300ms), std::nullopt);
}

TEST(Outbox, UsbWritesTheNextBlockOnlyAfterTheMonitorRead) {
    Wire wire;
    Outbox outbox(wire.Channels());
    outbox.Add(Usb(t0, {"record", "drain"}));
    outbox.Add(Usb(t0, {"next answer"}));
    outbox.Flush(t0);
    EXPECT_EQ(wire.usb, std::vector<std::string>{"record"});
    // While a block waits on a read, Wait polls at kUsbTick instead of sleeping until a due time.
    EXPECT_EQ(outbox.Wait(t0), Outbox::kUsbTick);
    outbox.Flush(t0 + 10ms);
    // Still not drained at 10ms, so "drain" stays held.
    EXPECT_EQ(wire.usb.size(), 1u);
    wire.drained = true;
    outbox.Flush(t0 + 20ms);
    // Only the blocks of one answer wait for each other.
    EXPECT_EQ(wire.usb, (std::vector<std::string>{"record", "drain", "next answer"}));
    EXPECT_TRUE(outbox.Idle());
}

TEST(Outbox, UsbStopsWaitingForTheReadAfterTheBound) {
    Wire wire;
    Outbox outbox(wire.Channels());
    outbox.Add(Usb(t0, {"record", "drain"}));
    outbox.Flush(t0);
    // Once kUsbBound has passed since the first block, the outbox writes the next block without
    // the read.
    outbox.Flush(t0 + Outbox::kUsbBound);
    EXPECT_EQ(wire.usb, (std::vector<std::string>{"record", "drain"}));
}

TEST(Outbox, UsbGivesUpOnAFullPipeAfterTheBound) {
    Wire wire;
    wire.full = true;
    Outbox outbox(wire.Channels());
    outbox.Add(Usb(t0, {"lost"}));
    outbox.Flush(t0);
    // A failed write keeps the delivery pending; at kUsbBound it is dropped and the outbox becomes
    // idle with nothing written.
    EXPECT_FALSE(outbox.Idle());
    outbox.Flush(t0 + Outbox::kUsbBound);
    EXPECT_TRUE(outbox.Idle());
    EXPECT_TRUE(wire.usb.empty());
}

TEST(Outbox, UdpIsNotHeldUpByAWaitingUsbAnswer) {
    Wire wire;
    Outbox outbox(wire.Channels());
    outbox.Add(Usb(t0, {"record", "drain"}));
    outbox.Add(Udp(t0 + 5ms, {"udp"}));
    outbox.Flush(t0);
    outbox.Flush(t0 + 5ms);
    EXPECT_EQ(wire.udp, std::vector<std::string>{"udp"});
    // The UDP block due at 5ms goes out while the USB answer still waits for its read.
    EXPECT_EQ(wire.usb, std::vector<std::string>{"record"});
}

// A printer that dies mid-answer dies once its last block is out, and only then; one that
// dies without a word dies at its time.
TEST(Outbox, DiesAfterTheLastBlockOfADyingAnswer) {
    Wire wire;
    Outbox outbox(wire.Channels());
    outbox.Add(Dying(Usb(t0, {"Status=", "Re"})));
    outbox.Flush(t0);
    // One block of the dying answer is still held, so death waits.
    EXPECT_EQ(wire.deaths, 0);
    wire.drained = true;
    outbox.Flush(t0 + 2ms);
    EXPECT_EQ(wire.usb, (std::vector<std::string>{"Status=", "Re"}));
    EXPECT_EQ(wire.deaths, 1);

    Wire udp;
    Outbox silent(udp.Channels());
    silent.Add(Dying(Udp(t0 + 300ms, {})));
    // A delivery with no blocks still has a due time, and Wait counts it: 300ms away.
    EXPECT_EQ(silent.Wait(t0), 300ms);
    silent.Flush(t0 + 299ms);
    EXPECT_EQ(udp.deaths, 0);
    silent.Flush(t0 + 300ms);
    EXPECT_EQ(udp.deaths, 1);
    EXPECT_TRUE(udp.udp.empty());
}

}  // namespace
