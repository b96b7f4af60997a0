// The keyboard on the real window: Enter and the Close button's mnemonic hide it and answer the
// driver; Esc ends the window mode through its cancel path.
#include "x11/StatusWindowTest.h"
#include "x11/Wait.h"

namespace x11 {
namespace {

class Keyboard : public StatusWindowTest {};

TEST_F(Keyboard, EnterAndAltCHideTheWindowEscEndsIt) {
    StartTray();
    StartPrinter(Program::Usb, "[*status]\nreply = Status=Ready CODE=10001\\r\\n\n");
    StartMonitor(Program::Usb);
    ASSERT_TRUE(WaitTrayIcon());
    ASSERT_TRUE(WaitStartedIntoTray());

    // The answers are set to 9 before each key, so that each key's own writes show. The driver
    // hears one answer per window: the second Close leaves msgResult alone.
    const struct {
        const char* keys;
        bool ends;
        const char* msgResult;
    } cases[] = {
        {"Return", false, "0"},
        {"alt+c", false, "9"},
        {"Escape", true, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        DoubleClickTray();
        ASSERT_TRUE(WaitShown(5));
        for (const char* key : {"msgResult", "msgRun", "msgWorking"}) SetMsg(key, "9");
        Shot(std::string("before-") + c.keys);
        Press(c.keys);
        if (c.ends) {
            ASSERT_TRUE(m_monitor);
            EXPECT_EQ(m_monitor->Wait(15), 0);
            m_monitor.reset();
        } else {
            EXPECT_TRUE(WaitHidden(5)) << "the window did not go to the tray";
            EXPECT_TRUE(m_monitor->Running());
            EXPECT_TRUE(TrayIcon()) << "the icon went with the window";
        }
        EXPECT_EQ(Msg("msgResult"), c.msgResult);
        EXPECT_EQ(Msg("msgRun"), "0");
        EXPECT_EQ(Msg("msgWorking"), "0");
        Shot(std::string("after-") + c.keys);
    }
    EXPECT_FALSE(TrayIcon()) << "the icon outlived the program";
    EXPECT_EQ(m_root.Read(m_root.WinIni(), "DRVSTM", "StmInUse"), "0");
}

}  // namespace
}  // namespace x11
