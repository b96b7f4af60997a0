// The floor of the status window's start, memory and idle CPU: a bare Qt program with a dialog
// of the window's size holding a few labels and buttons, with the window's kind of texts (its
// Chinese caption and button labels, so the same fonts load), and an icon in the notification
// area; it does nothing else. Like the window it goes to the tray three seconds after it
// showed.
#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral(u"KMX4410RS_FLOOR打印机状态监视"));
    dialog.setFixedSize(525, 333);  // the window's size on the benchmarks' Xvfb
    QLabel title(QStringLiteral("Paper Jam"), &dialog);
    title.setGeometry(131, 26, 350, 14);
    QLabel detail(QStringLiteral("Remove jammed paper and close top cover."), &dialog);
    detail.setGeometry(131, 53, 350, 56);
    detail.setWordWrap(true);
    QLabel isolator(QStringLiteral(u"单向认证失败"), &dialog);
    isolator.setGeometry(131, 131, 350, 28);
    QPushButton cancel(QStringLiteral(u"取消打印"), &dialog);
    cancel.setGeometry(357, 259, 122, 25);
    QPushButton close(QStringLiteral(u"关闭"), &dialog);
    close.setGeometry(359, 294, 122, 25);
    close.setDefault(true);

    QPixmap picture(16, 16);
    picture.fill(Qt::cyan);
    QSystemTrayIcon tray{QIcon(picture)};
    tray.show();
    dialog.show();
    QTimer::singleShot(3000, &dialog, &QDialog::hide);
    return QApplication::exec();
}
