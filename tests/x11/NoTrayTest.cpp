// A desktop without a notification area: the window is minimized where it would hide, and a
// new error reaches the user as a desktop notification over the session bus.
#include <QDBusConnection>

#include "gui/FakeNotificationServer.h"
#include "x11/StatusWindowTest.h"
#include "x11/Wait.h"

namespace x11 {
namespace {

class NoTray : public StatusWindowTest {
  protected:
    NoTray() {
        QDBusConnection bus =
            QDBusConnection::connectToBus(QString::fromStdString(m_x.BusAddress()), kBus);
        registered_ = bus.isConnected() && m_server.Register(bus);
    }
    ~NoTray() override { QDBusConnection::disconnectFromBus(kBus); }

    inline static const QString kBus = QStringLiteral("x11-notifications");
    guitest::FakeNotificationServer m_server;
    bool registered_ = false;
};

TEST_F(NoTray, TheWindowIsMinimizedNotHiddenAndAnErrorIsNotified) {
    ASSERT_TRUE(registered_) << "no notification server on the private bus";
    StartPrinter(Program::Network,
                 "[*status]\n"
                 "from = 0s\nreply = Status=Ready CODE=10001\\r\\n\n"
                 "from = 7s\nreply = Status=PaperJam CODE=44113\\r\\n\n");
    StartMonitor(Program::Network);
    ASSERT_TRUE(WaitUntil([&] { return Traced(R"("event":"show")") > 0; }, 15));
    // Ready: where it would go to the tray it goes to the task bar, still managed.
    ASSERT_TRUE(WaitMinimized(10));
    EXPECT_TRUE(HasNetWmState(m_x, Dialog(), "_NET_WM_STATE_HIDDEN"));
    EXPECT_GT(Traced(R"("event":"minimize")"), 0);
    EXPECT_EQ(Traced(R"("event":"hide")"), 0);
    Shot("minimized");

    // The jam: the window comes up, and the desktop is told.
    ASSERT_TRUE(WaitUntil([&] { return !m_server.shown.empty(); }, 15)) << "no notification";
    EXPECT_EQ(m_server.shown.front().summary, QStringLiteral("卡纸"));
    EXPECT_TRUE(m_server.shown.front().body.contains(QStringLiteral("请打开前盖")))
        << m_server.shown.front().body.toStdString();
    ASSERT_TRUE(WaitShown(5));
    ExpectPicture(Shot("jam-notified"), "status-error");

    // Closed, it is minimized again; the notification's click brings it back.
    Press("Return");
    ASSERT_TRUE(WaitMinimized(5)) << "Enter did not put the window on the task bar";
    Shot("closed-minimized");
    m_server.Click(1);  // the server's first notification
    ASSERT_TRUE(WaitShown(5)) << "the notification's click did not bring the window up";
    ExpectPicture(Shot("opened-by-the-notification"), "status-error");
    EXPECT_EQ(m_server.shown.size(), 1u) << "the same jam was told twice";
    EXPECT_EQ(EndMonitor(), 0);
}

}  // namespace
}  // namespace x11
