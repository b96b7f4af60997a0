// The information query: what each answer leaves in DRVGET and DRVSET.
#include <gtest/gtest.h>

#include "support/ContextFixture.h"

namespace {

using testsupport::ContextFixture;

// Gives the text, a blank and its code line: Line("SleepMode=15", 200) is SleepMode=15 CODE=00200
// followed by CRLF.
std::string Line(const std::string& text, int code) {
    char marker[16];
    std::snprintf(marker, sizeof marker, "CODE=%05d\r\n", code);
    return text + " " + marker;
}

// Three passes of the same answer.
void Answer(ContextFixture& f, const std::string& answer) {
    // Each query exchange writes three times and takes one answer each time.
    for (int i = 0; i < 3; ++i) f.channel.answers.push_back(answer);
}

// DRVGET keeps the printer's text and DRVSET the driver's code. Sleep minutes 15 to 240 map to 2
// to 7, OFF and a bare key map to 0, and any other number maps to 1. Offsets become tenths, with a
// point or a comma and truncated, so -0.25 is -2, while text or 99999 gives 0. CommMode stores 1
// for HighSpeed and hs and 0 for Full, in DRVGET only.
TEST(Query, SettingsGetTheDriversCoding) {
    const struct {
        std::string answer;
        const char* key;
        const char* get;
        const char* set;
    } cases[] = {
        {Line("SleepMode=OFF", 200), "SleepMode", "OFF", "0"},
        {Line("SleepMode=15", 200), "SleepMode", "15", "2"},
        {Line("SleepMode=30", 200), "SleepMode", "30", "3"},
        {Line("SleepMode=60", 200), "SleepMode", "60", "4"},
        {Line("SleepMode=120", 200), "SleepMode", "120", "5"},
        {Line("SleepMode=180", 200), "SleepMode", "180", "6"},
        {Line("SleepMode=240", 200), "SleepMode", "240", "7"},
        {Line("SleepMode=45", 200), "SleepMode", "45", "1"},
        {Line("SleepMode=-15", 200), "SleepMode", "-15", "1"},
        {Line("SleepMode", 200), "SleepMode", "", "0"},
        {Line("CassettePaper=Lower", 201), "CassettePaper", "Lower", "1"},
        {Line("CassettePaper=auto", 201), "CassettePaper", "auto", "0"},
        {Line("CassettePaper=X", 201), "CassettePaper", "X", "0"},
        {Line("TonerOutError=Stop", 202), "TonerOutError", "Stop", "1"},
        {Line("TonerOutError=Continue", 202), "TonerOutError", "Continue", "0"},
        {Line("FeedOffset=-1.5", 203), "FeedOffset", "-1.5", "-15"},
        {Line("FeedOffset=+0.3", 203), "FeedOffset", "+0.3", "3"},
        {Line("ScanOffset=+1,2", 204), "ScanOffset", "+1,2", "12"},
        {Line("ScanOffset=2", 204), "ScanOffset", "2", "20"},
        {Line("ScanOffset=-0.25", 204), "ScanOffset", "-0.25", "-2"},
        {Line("ScanOffset=abc", 204), "ScanOffset", "abc", "0"},
        {Line("ScanOffset=+", 204), "ScanOffset", "+", "0"},
        {Line("ScanOffset=99999", 204), "ScanOffset", "99999", "0"},
        {Line("CommMode=HighSpeed", 701), "CommMode", "1", nullptr},
        {Line("CommMode=hs", 701), "CommMode", "1", nullptr},
        {Line("CommMode=Full", 701), "CommMode", "0", nullptr},
        {Line("HostName=PRN-7", 602), "HostName", "PRN-7", nullptr},
        {Line("a=1;TonerRemain=63", 300), "TonerRemain", "63", nullptr},
        {Line("Weird=a=b", 400), "TotalPages", "b", nullptr},
    };
    for (const auto& c : cases) {
        ContextFixture f;
        Answer(f, c.answer);
        // The key comes from the code, not from the text, and the value is whatever follows the
        // last '=': Weird=a=b with code 400 stores b under TotalPages.
        EXPECT_EQ(f.context.QueryAndDecode(44), 1) << c.answer;
        EXPECT_EQ(f.Smd("DRVGET", c.key), c.get) << c.answer;
        // Cases with no set value require DRVSET to lack the key.
        EXPECT_EQ(f.Smd("DRVSET", c.key), c.set ? c.set : "<missing>") << c.answer;
    }
}

// A value the decoder does not know writes the working setting carried from earlier in the run.
// CassettePaper stays 1 from the first pass's L, and FeedOffset keeps the 7 set by hand.
TEST(Query, WorkingSettingsCarryOverWithinTheRun) {
    ContextFixture f;
    Answer(f, Line("CassettePaper=L", 201));
    Answer(f, Line("CassettePaper=X", 201) + Line("FeedOffset=junk", 203));
    f.context.m_nFeedOffset = 7;
    f.context.QueryAndDecode(44);
    f.context.QueryAndDecode(44);
    EXPECT_EQ(f.Smd("DRVSET", "CassettePaper"), "1");
    EXPECT_EQ(f.Smd("DRVSET", "FeedOffset"), "7");
}

// All eighteen codes arrive in one answer; each lands in its own key, and none needs a drain read.
TEST(Query, EveryTableCodeLandsInItsKey) {
    const struct {
        int code;
        const char* key;
    } codes[] = {{205, "InstalledMemory"},
                 {206, "AvailableMemory"},
                 {300, "TonerRemain"},
                 {301, "TonerPartNumber"},
                 {400, "TotalPages"},
                 {401, "JamCounts"},
                 {402, "GenuineTonerCount"},
                 {403, "NonGenuineTonerCount"},
                 {404, "GenuineToner"},
                 {500, "OPCRemain"},
                 {501, "OPCPartNumber"},
                 {600, "RunPaperSource"},
                 {601, "RunPaperSize"},
                 {602, "HostName"},
                 {700, "UsbID"},
                 {702, "ModelID"},
                 {703, "ConFWDate"},
                 {704, "EngFWVer"}};
    std::string answer;
    for (const auto& c : codes) answer += Line(std::string("K=v") + std::to_string(c.code), c.code);
    ContextFixture f;
    Answer(f, answer);
    EXPECT_EQ(f.context.QueryAndDecode(50), 1);
    for (const auto& c : codes)
        EXPECT_EQ(f.Smd("DRVGET", c.key), "v" + std::to_string(c.code)) << c.key;
    EXPECT_EQ(f.channel.drains, 0);
}

// Codes 399 and 799 are not in the table and each costs one drain read, while the known 300
// between them is still decoded. STMreaddata is 0 afterwards.
TEST(Query, EachUnrecognisedCodeCostsOneDrainReadInOrder) {
    ContextFixture f;
    Answer(f, Line("X=1", 399) + Line("TonerRemain=5", 300) + Line("Y=2", 799));
    f.context.QueryAndDecode(51);
    EXPECT_EQ(f.channel.drains, 2);
    EXPECT_EQ(f.Smd("DRVGET", "TonerRemain"), "5");
    EXPECT_EQ(f.Smd("DRVMSG", "STMreaddata"), "0");
}

// When the drain read fails, the lines after the unknown code are left undecoded, yet the query
// still reports 1.
TEST(Query, AFailedDrainReadEndsTheDecodingOfThatAnswer) {
    ContextFixture f;
    f.channel.drainEndsDecoding = true;
    Answer(f, Line("X=1", 399) + Line("TonerRemain=5", 300));
    EXPECT_EQ(f.context.QueryAndDecode(51), 1);
    EXPECT_EQ(f.channel.drains, 1);
    EXPECT_EQ(f.Smd("DRVGET", "TonerRemain"), "<missing>");
}

// OPLVersion keeps only its first three characters, so 1234 becomes 123.
TEST(Query, VersionGivesFirmwareAndThreeCharactersOfTheOplVersion) {
    ContextFixture f;
    Answer(f, "FWVersion=V1.02;OPLVersion=1234 CODE=00001\r\n");
    EXPECT_EQ(f.context.QueryVersion(), 1);
    EXPECT_EQ(f.Smd("DRVGET", "FWVersion"), "V1.02");
    EXPECT_EQ(f.Smd("DRVGET", "OPLVersion"), "123");
}

TEST(Query, AFailingVersionWritesNothing) {
    ContextFixture f;
    // The third read finds nothing, so the version fails after three writes and DRVGET gets no
    // FWVersion.
    f.channel.answers = {"CODE=00001\r\n", "CODE=00001\r\n", std::nullopt};
    EXPECT_EQ(f.context.RunDrvQuery(), 0);
    EXPECT_EQ(f.Smd("DRVGET", "FWVersion"), "<missing>");
    EXPECT_EQ(f.channel.written.size(), 3u);
}

// Queues three answers for each of six exchanges, the version first, plus three more for the
// closing status exchange when asked.
std::string FullRun(ContextFixture& f, bool statusAnswers) {
    Answer(f, "FWVersion=V1.02;OPLVersion=1234 CODE=00001\r\n");
    Answer(f, Line("SleepMode=15", 200));
    Answer(f, Line("TotalPages=9", 400));
    Answer(f, Line("TonerRemain=63", 300));
    Answer(f, Line("OPCRemain=88", 500));
    Answer(f, Line("ModelID=KMX", 702));
    if (statusAnswers) Answer(f, Line("Status=Ready", 10001));
    return {};
}

TEST(Query, IniEndsWithAStatusExchangeAndDrvDoesNot) {
    ContextFixture drv;
    FullRun(drv, false);
    EXPECT_EQ(drv.context.RunDrvQuery(), 1);
    // Six exchanges of three writes each make 18.
    EXPECT_EQ(drv.channel.written.size(), 18u);

    ContextFixture ini;
    FullRun(ini, true);
    EXPECT_EQ(ini.context.RunIniQuery(), 1);
    EXPECT_EQ(ini.channel.written.back(), "Status?");

    ContextFixture silent;
    FullRun(silent, false);  // the status exchange finds the printer gone
    // Without status answers RunIniQuery gives 0, yet what the earlier exchanges stored stays in
    // DRVGET.
    EXPECT_EQ(silent.context.RunIniQuery(), 0);
    EXPECT_EQ(silent.Smd("DRVGET", "ModelID"), "KMX");
}

TEST(Query, NumberAfterTakesTheTextAfterTheLastSeparator) {
    // The number is read from the start of the text after the last separator, skipping a leading
    // blank and stopping at the first non-digit. No separator, or nothing after it, gives 0.
    EXPECT_EQ(context::CPPL_W3::NumberAfter("a=b=42x", '='), 42);
    EXPECT_EQ(context::CPPL_W3::NumberAfter("a= -7", '='), -7);
    EXPECT_EQ(context::CPPL_W3::NumberAfter("no separator 5", '='), 0);
    EXPECT_EQ(context::CPPL_W3::NumberAfter("a=", '='), 0);
}

}  // namespace
