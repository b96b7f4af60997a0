// The entry points of the GUI module, loaded by the monitors only when they need Qt.
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <type_traits>

#include "gui/WindowRun.h"
#include "monitor/WindowSession.h"

namespace {

// Offscreen, nobody sees a window: the toolkit's notes on what it cannot do there (raise, tray,
// runtime folder) would only clutter the terminal of whoever started the monitor.
void QuietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

QApplication& Application() {
    static int argc = 1;
    static char name[] = "KMX4410RS";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        if (qEnvironmentVariable("QT_QPA_PLATFORM") == "offscreen") {
            qInstallMessageHandler(QuietOffscreen);
        }
        app = new QApplication(argc, argv);  // lives until the process ends
    }
    return *app;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void kmx4410rs_show_error(const char* caption,
                                                                            const char* text) {
    Application();
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(caption), QString::fromUtf8(text),
                    QMessageBox::Ok);
    box.exec();
}

extern "C" __attribute__((visibility("default"))) int kmx4410rs_run_window(
    const monitor::WindowSession* session) {
    if (!session) return 1;
    Application();
    return gui::WindowRun::Run(*session);
}

static_assert(std::is_same_v<decltype(&kmx4410rs_run_window), monitor::RunWindowFunction>);
