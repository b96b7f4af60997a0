// A notification server on a private bus: records what it is asked to show.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace guitest {

class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    struct Shown {
        uint replaces = 0;
        QString summary;
        QString body;
        QStringList actions;
    };
    QList<Shown> shown;

    // Registers the server on the bus; false when the name or path is taken.
    bool Register(QDBusConnection bus);
    // As the server does when the user clicks notification id.
    void Click(uint id);

  public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout);

  private:
    QDBusConnection bus_{QString()};
    uint next_ = 0;
};

}  // namespace guitest
