#include "gui/WindowRun.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <memory>

namespace gui {

int WindowRun::Run(const monitor::WindowSession& session, QtMonitorView::Options options) {
    if (!session.events || !session.begin || !session.end) return 1;
    monitor::WindowEvents& events = *session.events;
    // A window that lives hidden in the tray is no reason to quit.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    auto view = std::make_unique<QtMonitorView>(session.build, events, std::move(options));
    std::unique_ptr<QSocketNotifier> stop;
    if (session.stopFd >= 0) {
        stop = std::make_unique<QSocketNotifier>(session.stopFd, QSocketNotifier::Read);
        QObject::connect(stop.get(), &QSocketNotifier::activated, stop.get(),
                         [&events, notifier = stop.get()] {
                             // The descriptor stays readable: once is enough.
                             notifier->setEnabled(false);
                             events.Post({monitor::Event::Kind::Stop});
                         });
    }

    session.begin(*view);
    const bool ended = view->Exec();
    view->Close();
    stop.reset();
    // The loop was ended from outside (the session closes): the rules leave the usual way.
    if (!ended) events.Post({monitor::Event::Kind::Stop});
    session.end();
    return 0;
}

}  // namespace gui
