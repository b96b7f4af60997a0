// "INI", "DRV" and "CMD" of the network monitor against the simulator.
#include <gtest/gtest.h>

#include "e2e/Harness.h"
#include "support/LoopbackAddress.h"

namespace {

using e2e::Root;
using e2e::RunProgram;
using e2e::Simulator;

// Every key a full INI run must write under DRVGET.
const char* const kDataKeys[] = {
    "FWVersion",       "OPLVersion", "SleepMode",       "CassettePaper",     "TonerOutError",
    "FeedOffset",      "ScanOffset", "InstalledMemory", "AvailableMemory",   "TonerRemain",
    "TonerPartNumber", "TotalPages", "JamCounts",       "GenuineTonerCount", "NonGenuineTonerCount",
    "GenuineToner",    "OPCRemain",  "OPCPartNumber",   "RunPaperSource",    "RunPaperSize",
    "HostName",        "UsbID",      "CommMode",        "ModelID",           "ConFWDate",
    "EngFWVer"};

// No scenario text is given, so the values checked below come from the simulator's built-in
// scenario.
TEST(Query, AFullIniRunWritesEveryKey) {
    const testsupport::LoopbackAddress address;
    Root root;
    root.UsePrinter(address.str());
    Simulator sim = Simulator::Udp(root, address.str());
    EXPECT_EQ(RunProgram(KMX_PSM_NET, {"INI"}, root.Env()).exitCode, 0);
    // Only presence is checked for each key here; exact values for some of them follow.
    for (const char* key : kDataKeys)
        EXPECT_NE(root.Read(root.Smd(), "DRVGET", key), "<missing>") << key;
    EXPECT_EQ(root.Read(root.Smd(), "DRVGET", "FWVersion"), "V1.02");
    EXPECT_EQ(root.Read(root.Smd(), "DRVGET", "OPLVersion"), "123");
    EXPECT_EQ(root.Read(root.Smd(), "DRVGET", "CommMode"), "1");
    EXPECT_EQ(root.Read(root.Smd(), "DRVSET", "SleepMode"), "2");
    EXPECT_EQ(root.Read(root.Smd(), "DRVSET", "CassettePaper"), "1");
    EXPECT_EQ(root.Read(root.Smd(), "DRVSET", "TonerOutError"), "1");
    EXPECT_EQ(root.Read(root.Smd(), "DRVSET", "FeedOffset"), "-15");
    EXPECT_EQ(root.Read(root.Smd(), "DRVSET", "ScanOffset"), "3");
    EXPECT_EQ(root.Read(root.Smd(), "DRVMSG", "STMreaddata"), "0");
    // The expected order of the seven queries.
    const std::vector<std::string> order = {"Version?",    "Features?",  "SER.Features?",
                                            "CSICValues?", "OPCValues?", "USBInfo?",
                                            "Status?"};
    // The trace tells what was sent, which codes came back and what was written.
    const std::string trace = testsupport::ReadFile(root.Trace());
    // The trace must record the first send, the seven answer codes 200 to 206 of one reply, and
    // each written key with its section and value.
    EXPECT_NE(trace.find(R"({"event":"send","command":"Version?","ok":true})"), std::string::npos);
    EXPECT_NE(trace.find(R"({"event":"answer","codes":[200,201,202,203,204,205,206]})"),
              std::string::npos);
    EXPECT_NE(trace.find(R"("section":"DRVGET","key":"HostName","value":"KMX4410RS-OFFICE")"),
              std::string::npos);
    const auto commands = sim.Commands();
    // The 21 commands are the seven queries each received three times, so entry i must be order[i
    // / 3]; for example, i = 4 gives order[1], Features?.
    ASSERT_EQ(commands.size(), 21u);
    for (std::size_t i = 0; i < commands.size(); ++i) EXPECT_EQ(commands[i], order[i / 3]);
}

TEST(Query, SpecialValuesOfOneRun) {
    const testsupport::LoopbackAddress address;
    Root root;
    root.UsePrinter(address.str());
    // HostName is written before the run so the test can see that a DRV run leaves it alone when
    // no reply carries one.
    root.Write(root.Smd(), "DRVGET", "HostName", "KEEP-ME");
    // The Features? reply carries values the monitor must convert: OFF, a repeated CassettePaper,
    // the letter C, a signed decimal offset, and a line without '=' under code 205. The USBInfo?
    // reply answers CommMode with a word.
    Simulator sim =
        Simulator::Udp(root, address.str(),
                       "base = default\n"
                       "[Features?]\n"
                       "reply = SleepMode=OFF CODE=00200\\r\\n"
                       "CassettePaper=L CODE=00201\\r\\nCassettePaper=X CODE=00201\\r\\n"
                       "TonerOutError=C CODE=00202\\r\\nFeedOffset=+0.3 CODE=00203\\r\\n"
                       "NoEquals CODE=00205\\r\\n\n"
                       "[USBInfo?]\nreply = CommMode=full CODE=00701\\r\\n\n");
    EXPECT_EQ(RunProgram(KMX_PSM_NET, {"DRV"}, root.Env()).exitCode, 0);
    // SleepMode=OFF is stored as sent under DRVGET but as 0 under DRVSET, and +0.3 becomes
    // FeedOffset 3.
    EXPECT_EQ(root.Read(root.Smd(), "DRVGET", "SleepMode"), "OFF");
    EXPECT_EQ(root.Read(root.Smd(), "DRVSET", "SleepMode"), "0");
    EXPECT_EQ(root.Read(root.Smd(), "DRVSET", "CassettePaper"), "1");
    EXPECT_EQ(root.Read(root.Smd(), "DRVSET", "TonerOutError"), "0");
    EXPECT_EQ(root.Read(root.Smd(), "DRVSET", "FeedOffset"), "3");
    // The line without '=' leaves InstalledMemory present but empty.
    EXPECT_EQ(root.Read(root.Smd(), "DRVGET", "InstalledMemory"), "");
    EXPECT_EQ(root.Read(root.Smd(), "DRVGET", "CommMode"), "0");
    EXPECT_EQ(root.Read(root.Smd(), "DRVGET", "HostName"), "KEEP-ME");
    // A DRV run never sends Status?.
    EXPECT_EQ(sim.Count("Status?"), 0);
}

TEST(Query, UnrecognisedCodesEachCostOneDrainReadInOrder) {
    const testsupport::LoopbackAddress address;
    Root root;
    root.UsePrinter(address.str());
    // Codes 398 and 399 are not recognised, so each makes the monitor read one more block; the
    // scenario queues exactly two.
    Simulator sim = Simulator::Udp(
        root, address.str(),
        "base = default\n"
        "[CSICValues?]\n"
        "reply = A=1 CODE=00398\\r\\nTonerRemain=7 CODE=00300\\r\\nB=2 CODE=00399\\r\\n\n"
        "block = first drain\n"
        "block = second drain\n");
    EXPECT_EQ(RunProgram(KMX_PSM_NET, {"INI"}, root.Env()).exitCode, 0);
    EXPECT_EQ(root.Read(root.Smd(), "DRVGET", "TonerRemain"), "7");
    // The drains took the extra blocks, so every later exchange still found its answer.
    EXPECT_EQ(root.Read(root.Smd(), "DRVGET", "ModelID"), "KMX4410RS");
    // Status? arrives three times, as in a plain full run, so the extra reads did not shift the
    // exchanges that followed.
    EXPECT_EQ(sim.Count("Status?"), 3);
}

TEST(Query, AFailingVersionWritesNothingAndEndsTheRun) {
    const testsupport::LoopbackAddress address;
    Root root;
    root.UsePrinter(address.str());
    // A Version? reply without records must end the run before anything is written or any other
    // query is sent.
    Simulator sim = Simulator::Udp(root, address.str(),
                                   "base = default\n[Version?]\nreply = no records\\r\\n\n");
    EXPECT_EQ(RunProgram(KMX_PSM_NET, {"INI"}, root.Env()).exitCode, 0);
    EXPECT_EQ(root.Read(root.Smd(), "DRVGET", "FWVersion"), "<missing>");
    EXPECT_EQ(sim.Count("Features?"), 0);
}

TEST(Query, BadAnswersNeverCrash) {
    // Each reply is malformed in a different way. Every run must still exit with 0 and leave
    // StmInUse at 0.
    const char* answers[] = {
        "reply = FWVersion=V\\0X;OPLVersion=1 CODE=00001\\r\\n",
        "reply = {A*512}",
        "reply = {B*600}CODE=00001\\r\\n",
        "reply = CODE=0001\\r\\n",
        "reply = CODE=00001\\n",
        "reply = \\xff\\xfe\\x01\\x02CODE=\\x80\\x81\\x82\\x83\\x84\\r\\n\\x00\\x00",
    };
    for (const char* answer : answers) {
        Root root;
        const testsupport::LoopbackAddress address;
        root.UsePrinter(address);
        Simulator sim = Simulator::Udp(root, address,
                                       std::string("base = default\n[Version?]\n") + answer + "\n");
        const auto r = RunProgram(KMX_PSM_NET, {"INI"}, root.Env(), 20);
        EXPECT_EQ(r.exitCode, 0) << answer;
        EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "StmInUse"), "0") << answer;
    }
}

// With no listener, the run must give up within 3 s, write no data and leave Connect at 1 in
// win.ini.
TEST(Query, WithoutAPrinterIniWritesNoDataAndFailsFast) {
    const testsupport::LoopbackAddress address;
    Root root;
    root.UsePrinter(address.str());  // nobody listens there
    const auto r = RunProgram(KMX_PSM_NET, {"INI"}, root.Env());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_LT(r.seconds, 3.0);  // one receive time-out, then every exchange fails at once
    EXPECT_EQ(root.Read(root.Smd(), "DRVGET", "FWVersion"), "<missing>");
    EXPECT_EQ(root.Read(root.WinIni(), "DRVSTM", "Connect"), "1");
}

// Each test gets a fresh Root; List writes its pairs as DRVCMD keys of the network SMD file.
class Commands : public testing::Test {
  protected:
    Root root;
    void List(std::initializer_list<std::pair<const char*, const char*>> keys) {
        for (const auto& [key, value] : keys) root.Write(root.Smd(), "DRVCMD", key, value);
    }
};

TEST_F(Commands, TwoAcknowledgedCommands) {
    const testsupport::LoopbackAddress address;
    root.UsePrinter(address.str());
    Simulator sim = Simulator::Udp(root, address.str());
    List({{"MaxCount", "2"}, {"Cmd1", "SleepMode=15"}, {"Cmd2", "TonerOutError=1"}});
    const auto r = RunProgram(KMX_PSM_NET, {"CMD"}, root.Env());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(root.Read(root.Smd(), "DRVCMD", "Result"), "1");
    EXPECT_EQ(root.Read(root.Smd(), "DRVCMD", "Run"), "0");
    // Each command is sent with a ';' appended, in Cmd number order.
    EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"SleepMode=15;", "TonerOutError=1;"}));
    EXPECT_EQ(r.err, "");
}

TEST_F(Commands, MissingEmptyAndLongCommands) {
    const testsupport::LoopbackAddress address;
    root.UsePrinter(address.str());
    Simulator sim = Simulator::Udp(root, address.str());
    // The 70-character command is cut to 63 characters before the ';' is added.
    const std::string longCommand(70, 'L');
    List({{"MaxCount", "3"}, {"Cmd1", longCommand.c_str()}, {"Cmd3", ""}});
    RunProgram(KMX_PSM_NET, {"CMD"}, root.Env());
    // Of the missing Cmd2 and the empty Cmd3, only one command reaches the printer, as "0;", and
    // the run's Result is 0.
    EXPECT_EQ(sim.Commands(), (std::vector<std::string>{std::string(63, 'L') + ";", "0;"}));
    EXPECT_EQ(root.Read(root.Smd(), "DRVCMD", "Result"), "0");
}

TEST_F(Commands, FailingCommandsShowOneMessageEach) {
    const testsupport::LoopbackAddress address;
    root.UsePrinter(address.str());
    // Only the exact command Bad=1; is answered with CODE=00019; Good=1; gets the default reply.
    Simulator sim =
        Simulator::Udp(root, address.str(), "base = default\n[Bad=1;]\nreply = CODE=00019\\r\\n\n");
    root.DropFirmwareMessages();
    // The message is V_SETTING_ERROR and V_SETTING_ERRORi1 joined with ": ", printed once for each
    // failing command.
    root.Write(root.Message(), "FW_MSG", "V_SETTING_ERROR", "Setting failed");
    root.Write(root.Message(), "FW_MSG", "V_SETTING_ERRORi1", "Check the printer.");
    List({{"MaxCount", "3"}, {"Cmd1", "Bad=1"}, {"Cmd2", "Bad=1"}, {"Cmd3", "Good=1"}});
    const auto r = RunProgram(KMX_PSM_NET, {"CMD"}, root.Env());
    EXPECT_EQ(r.err, "Setting failed: Check the printer.\nSetting failed: Check the printer.\n");
    // Two failing commands arriving six times in all means each was sent three times.
    EXPECT_EQ(sim.Count("Bad=1;"), 6);
    // Result is still 1 even though both failures were reported.
    EXPECT_EQ(root.Read(root.Smd(), "DRVCMD", "Result"), "1");
}

TEST_F(Commands, AcknowledgementCodes) {
    const struct {
        const char* reply;
        const char* result;
    } cases[] = {{"CODE=00021\\r\\n", "1"}, {"CODE=00020\\r\\nCODE=03040\\r\\n", "0"}};
    for (const auto& c : cases) {
        Root r;
        const testsupport::LoopbackAddress address;
        r.UsePrinter(address);
        Simulator sim = Simulator::Udp(
            r, address, std::string("base = default\n[*settings]\nreply = ") + c.reply + "\n");
        r.Write(r.Smd(), "DRVCMD", "MaxCount", "1");
        r.Write(r.Smd(), "DRVCMD", "Cmd1", "X=1");
        const auto run = RunProgram(KMX_PSM_NET, {"CMD"}, r.Env());
        EXPECT_EQ(r.Read(r.Smd(), "DRVCMD", "Result"), c.result) << c.reply;
        EXPECT_EQ(run.err.empty(), std::string(c.result) == "1") << c.reply;
    }
}

}  // namespace
