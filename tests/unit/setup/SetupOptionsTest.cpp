// The first-run tool's command line and the address it accepts.
#include <gtest/gtest.h>

#include "setup/AutostartEntry.h"
#include "setup/SetupOptions.h"

namespace {

// The two lists pin the accepted form: exactly four dot-separated parts of plain decimal digits,
// each at most 255. A part may not have a leading zero ("01" fails, a lone "0" passes), and
// nothing may come before or after the address: no space, sign, hex prefix, "/24" or host name.
TEST(SetupOptions, AnAddressIsFourDecimalPartsUpTo255) {
    for (const char* good : {"127.0.0.1", "0.0.0.0", "255.255.255.255", "192.0.2.7"}) {
        EXPECT_TRUE(setup::IsIpv4Address(good)) << good;
    }
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "01.2.3.4", "1.2.3.4 ",
                            " 1.2.3.4", "a.b.c.d", "1..2.3", "1.2.3.", "-1.2.3.4", "1234.1.1.1",
                            "1.2.3.4/24", "0x7f.0.0.1", "printer.local"}) {
        EXPECT_FALSE(setup::IsIpv4Address(bad)) << bad;
    }
}

TEST(SetupOptions, ABadCommandLineIsRefusedWithItsReason) {
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--network"}, "needs the printer's IPv4 address"},
        {{"--network", "--usb"}, "needs the printer's IPv4 address"},
        {{"--network", "300.1.1.1"}, "is not an IPv4 address"},
        {{"--usb", "--network", "127.0.0.1"}, "exclude each other"},
        {{"--force"}, "needs the keys"},
        {{"--usb", "--force", "Iden"}, "not a key this tool writes"},
        {{"--check", "--usb"}, "takes no other option"},
        {{"--netwrok", "127.0.0.1"}, "unknown option '--netwrok'"},
    };
    // Each case must be refused, and its error text must contain the reason as a substring. The
    // wording of these messages is therefore part of what is tested. c.args[0] names the failing
    // case in the output.
    for (const auto& c : cases) {
        setup::SetupOptions options;
        std::string error;
        EXPECT_FALSE(setup::ParseSetupOptions(c.args, options, error)) << c.args[0];
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// --force takes "zPort" and "PrintPortInUse" as keys and stops at "--network", which is then
// parsed as an option of its own. --no-autostart clears autostart, and usb stays false because it
// was never given.
TEST(SetupOptions, ForceTakesEveryKeyUpToTheNextOption) {
    setup::SetupOptions options;
    std::string error;
    ASSERT_TRUE(setup::ParseSetupOptions(
        {"--force", "zPort", "PrintPortInUse", "--network", "127.0.0.9", "--no-autostart"}, options,
        error))
        << error;
    EXPECT_EQ(options.force, (std::set<std::string>{"zPort", "PrintPortInUse"}));
    EXPECT_EQ(options.network, "127.0.0.9");
    EXPECT_FALSE(options.autostart);
    EXPECT_FALSE(options.usb);
}

// What the desktop's launcher must read back as one argument each.
TEST(AutostartEntry, ExecArgumentsAreQuotedAndEscapedForTheDesktopEntry) {
    // Each pair maps an argument to its Exec form. A plain path stays bare. "%" is doubled even
    // without quotes. A space, quote, backslash, "$" or an empty argument gets surrounding quotes.
    // Inside the quotes, '"', '\' and '$' are first escaped with a backslash, and every backslash
    // is then doubled. For example, a\b becomes "a\\\\b", and a"b becomes "a\\"b".
    const struct {
        std::string argument;
        std::string written;
    } cases[] = {
        {"/usr/bin/KMX4410RS_PSM_NET", "/usr/bin/KMX4410RS_PSM_NET"},
        {"/home/a b/bin/x", "\"/home/a b/bin/x\""},
        {"100%", "100%%"},
        {"a\"b", "\"a\\\\\"b\""},
        {"a\\b", "\"a\\\\\\\\b\""},
        {"$HOME", "\"\\\\$HOME\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(setup::ExecArgument(c.argument), c.written) << c.argument;
}

}  // namespace
