/*
 * Tests gui::DesktopNotifier over a private D-Bus session. A fake notification server on one
 * connection receives the notifier's calls from another. A click on the notifier's own id comes
 * back as one NotificationClicked event, and the next notification replaces the last. With no
 * server, or a bus factory that gives no connection, no event is posted.
 */
#include "gui/DesktopNotifier.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include "FakeNotificationServer.h"
#include "GuiTestSupport.h"
#include "RecordingEvents.h"

namespace {

using Kind = monitor::Event::Kind;

// A private session bus (a Unix socket in /tmp) for the test alone.
class NotifierOnBus : public testing::Test {
  protected:
    void SetUp() override {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
        // --nofork keeps the daemon a child process, so TearDown's kill stops it; --print-address
        // writes the bus address as its first line of output.
        daemon_.start(daemon, {"--session", "--nofork", "--nopidfile", "--print-address"});
        ASSERT_TRUE(daemon_.waitForReadyRead(5000));
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        ASSERT_FALSE(address_.isEmpty());
    }
    void TearDown() override {
        // Both names must match those passed to Bus in the tests, or the connections outlive the
        // daemon they point at.
        QDBusConnection::disconnectFromBus("kmx-client");
        QDBusConnection::disconnectFromBus("kmx-server");
        daemon_.kill();
        daemon_.waitForFinished();
    }
    QDBusConnection Bus(const QString& name) {
        return QDBusConnection::connectToBus(address_, name);
    }

    QProcess daemon_;
    QString address_;
};

TEST_F(NotifierOnBus, ClickOnOurNotificationComesBack) {
    guitest::FakeNotificationServer server;
    ASSERT_TRUE(server.Register(Bus("kmx-server")));
    guitest::RecordingEvents events;
    gui::DesktopNotifier notifier(events, [this] { return Bus("kmx-client"); });

    notifier.Notify("卡纸", "请取出卡纸");
    ASSERT_TRUE(guitest::WaitUntil([&] { return server.shown.size() == 1; }));
    EXPECT_EQ(server.shown[0].summary, "卡纸");
    EXPECT_EQ(server.shown[0].body, "请取出卡纸");
    EXPECT_TRUE(server.shown[0].actions.contains("default"));
    // The server's reply with the id reaches the notifier before the server's later signals.
    server.Click(99);  // somebody else's
    server.Click(1);
    ASSERT_TRUE(events.WaitFor(Kind::NotificationClicked));
    const auto posted = events.Take();
    ASSERT_EQ(posted.size(), 1u);

    notifier.Notify("缺纸", "");  // the next one takes the last one's place
    ASSERT_TRUE(guitest::WaitUntil([&] { return server.shown.size() == 2; }));
    // 1 is the id the server gave the first notification, the same id whose click came back.
    EXPECT_EQ(server.shown[1].replaces, 1u);
}

TEST_F(NotifierOnBus, NoServerNoHarm) {
    guitest::RecordingEvents events;
    gui::DesktopNotifier notifier(events, [this] { return Bus("kmx-client"); });
    notifier.Notify("卡纸", "");
    QTest::qWait(100);
    EXPECT_TRUE(events.Take().empty());
}

TEST(Notifier, NoBusNoHarm) {
    guitest::RecordingEvents events;
    int asked = 0;
    gui::DesktopNotifier notifier(events, [&asked] {
        ++asked;
        return QDBusConnection(QString());
    });
    notifier.Notify("卡纸", "");
    notifier.Notify("缺纸", "");
    QTest::qWait(20);
    // Two Notify calls, yet the factory that gives no connection is asked only once.
    EXPECT_EQ(asked, 1);  // tried once
    EXPECT_TRUE(events.Take().empty());
}

}  // namespace
