// The entry points of the GUI module, loaded by the monitors only when they need Qt.
#include <QApplication>
#include <QMessageBox>
#include <QString>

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
