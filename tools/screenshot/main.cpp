// kmx4410rs-screenshot: saves the whole X screen (or one window) as a PNG, for the demo and the
// real-window tests, without another image package.
//
//   kmx4410rs-screenshot OUTPUT.png [WINDOW-ID]
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv) {
    if (argc >= 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::puts(
            "usage: kmx4410rs-screenshot OUTPUT.png [WINDOW-ID]\n"
            "Saves the X screen of $DISPLAY, or the window with that id, as a PNG.");
        return 0;
    }
    if (argc < 2) {
        std::fputs("usage: kmx4410rs-screenshot OUTPUT.png [WINDOW-ID]\n", stderr);
        return 2;
    }
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fputs("kmx4410rs-screenshot: no screen\n", stderr);
        return 1;
    }
    const WId window = argc >= 3 ? static_cast<WId>(std::strtoull(argv[2], nullptr, 0)) : 0;
    const QPixmap shot = screen->grabWindow(window);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "kmx4410rs-screenshot: cannot save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
