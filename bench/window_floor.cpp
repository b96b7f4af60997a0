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
    dialog.setFixedSize(450, 309);
    QLabel title(QStringLiteral("Paper Jam"), &dialog);
    title.setGeometry(113, 24, 300, 13);
    QLabel detail(QStringLiteral("Remove jammed paper and close top cover."), &dialog);
    detail.setGeometry(113, 49, 300, 52);
    detail.setWordWrap(true);
    QLabel isolator(QStringLiteral(u"单向认证失败"), &dialog);
    isolator.setGeometry(113, 122, 300, 26);
    QPushButton cancel(QStringLiteral(u"取消打印"), &dialog);
    cancel.setGeometry(306, 241, 105, 23);
    QPushButton close(QStringLiteral(u"关闭"), &dialog);
    close.setGeometry(308, 273, 105, 23);
    close.setDefault(true);

    QPixmap picture(16, 16);
    picture.fill(Qt::cyan);
    QSystemTrayIcon tray{QIcon(picture)};
    tray.show();
    dialog.show();
    QTimer::singleShot(3000, &dialog, &QDialog::hide);
    return QApplication::exec();
}
