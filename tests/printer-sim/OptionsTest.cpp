/*
 * Tests printersim::ParseOptions on argument lists that start directly with options. It covers
 * both the "--name value" and "--name=value" forms, the defaults, --help on its own, and the
 * inputs that must be refused with std::invalid_argument.
 */
#include "printer-sim/Options.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using printersim::Options;

Options Parse(const std::vector<const char*>& args) {
    return printersim::ParseOptions(args);
}

TEST(Options, ReadsEveryOption) {
    const Options options =
        Parse({"--udp", "127.0.0.2", "--port=9102", "--reply-from", "127.0.0.9", "--usb-device",
               "/tmp/dev", "--hardware-id", "USB\\VID_1&PID_2", "--scenario", "a.scenario", "--log",
               "a.log", "--ready-file", "a.ready", "--job-file=a.dat"});
    EXPECT_EQ(options.udpAddress, "127.0.0.2");
    EXPECT_EQ(options.port, 9102);
    EXPECT_EQ(options.replyFrom, "127.0.0.9");
    EXPECT_EQ(options.usbDevice, "/tmp/dev");
    EXPECT_EQ(options.hardwareId, "USB\\VID_1&PID_2");
    EXPECT_EQ(options.scenarioFile, "a.scenario");
    EXPECT_EQ(options.logFile, "a.log");
    EXPECT_EQ(options.readyFile, "a.ready");
    EXPECT_EQ(options.jobFile, "a.dat");
}

TEST(Options, DefaultsToPort9101AndTheDriversHardwareId) {
    // Without --udp, udpAddress stays empty, yet port still takes its default.
    const Options options = Parse({"--usb-device", "/tmp/dev"});
    EXPECT_EQ(options.port, 9101);
    EXPECT_EQ(options.hardwareId, "USB\\VID_0EFD&PID_0097&REV_0100");
    EXPECT_FALSE(options.udpAddress);
}

TEST(Options, HelpNeedsNothingElse) {
    // --help is accepted alone, although an empty list is refused below.
    EXPECT_TRUE(Parse({"--help"}).help);
}

using Args = std::vector<std::string>;

class BadOptionsTest : public testing::TestWithParam<Args> {};

TEST_P(BadOptionsTest, Throw) {
    std::vector<const char*> args;
    // The c_str pointers stay valid while Parse runs because the parameter strings outlive the
    // vector.
    for (const std::string& arg : GetParam()) args.push_back(arg.c_str());
    EXPECT_THROW(Parse(args), std::invalid_argument);
}

// Refused: no transport at all, only --log, --udp without a value or with a host name instead of
// an address, ports 0, 65536 or not all digits, --reply-from with a USB device, an empty device or
// job file, a hardware id containing a newline, an unknown option, and a bare positional argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadOptionsTest,
    testing::Values(Args{}, Args{"--log", "x.log"}, Args{"--udp"}, Args{"--udp", "localhost"},
                    Args{"--udp", "127.0.0.2", "--port", "0"},
                    Args{"--udp", "127.0.0.2", "--port", "65536"},
                    Args{"--udp", "127.0.0.2", "--port", "91o1"},
                    Args{"--usb-device", "d", "--reply-from", "127.0.0.9"},
                    Args{"--usb-device", ""}, Args{"--usb-device", "d", "--job-file", ""},
                    Args{"--usb-device", "d", "--hardware-id", "a\nb"},
                    Args{"--udp", "127.0.0.2", "--verbose", "1"}, Args{"127.0.0.2"}));

}  // namespace
