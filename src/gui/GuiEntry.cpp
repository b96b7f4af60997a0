// The entry points of the GUI module, loaded by the monitors only when they need Qt.
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <type_traits>

#include "gui/WindowRun.h"
#include "monitor/WindowSession.h"

namespace {

QApplication& Application() {
    static int argc = 1;
    static char name[] = "KMX4410RS";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) app = new QApplication(argc, argv);  // lives until the process ends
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
