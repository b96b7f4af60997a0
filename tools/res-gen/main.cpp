// kmx4410rs-res-gen OUTPUT_DIR: paints the status monitor's pictures and icons and writes them,
// with the Qt resource file that lists them, into OUTPUT_DIR (res/ in the repository).
// Every size is drawn at that size, and the same build writes the same bytes every run.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "Drawing.h"

namespace {

using resgen::Mark;
using resgen::Style;

QDir outDir;
QStringList resources;  // what resources.qrc lists, relative to OUTPUT_DIR
bool failed = false;

void report(const QString& message) {
    std::fprintf(stderr, "kmx4410rs-res-gen: %s\n", qPrintable(message));
    failed = true;
}

bool makeFolderFor(const QString& name) {
    const QString folder = QFileInfo(outDir.filePath(name)).path();
    if (QDir().mkpath(folder)) return true;
    report(QStringLiteral("cannot create %1").arg(folder));
    return false;
}

void saveImage(QImage image, const QString& name, const char* format) {
    if (!makeFolderFor(name)) return;
    // A fixed 96 dpi: the default depends on the screen, and the bytes must not.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    if (!image.save(outDir.filePath(name), format))
        report(QStringLiteral("cannot write %1").arg(outDir.filePath(name)));
}

void saveText(const QByteArray& text, const QString& name) {
    if (!makeFolderFor(name)) return;
    QSaveFile file(outDir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        report(QStringLiteral("cannot write %1").arg(outDir.filePath(name)));
}

// The status window's picture: the printer on a background whose colour tells the state.
QImage statusPicture(const QColor& background, int scale) {
    QImage image(75 * scale, 60 * scale, QImage::Format_RGB32);
    image.fill(background);
    const double width = 56.0 * scale;
    const QPointF origin(std::round((image.width() - width) / 2),
                         std::round((image.height() - resgen::printerHeight(width)) / 2));
    QPainter painter(&image);
    resgen::paint(painter,
                  resgen::printer(origin, width,
                                  Style{.outline = 2.0 * scale, .fineDetail = true, .snap = true}));
    painter.end();
    return image.convertToFormat(QImage::Format_RGB888);
}

// The printer filling a square icon on a transparent background, with an optional state mark.
QImage icon(int size, const Style& style, std::optional<Mark> mark = std::nullopt) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double margin = std::round(size / 32.0);
    const double width = size - 2 * margin;
    const QPointF origin(margin, std::round((size - resgen::printerHeight(width)) / 2));
    QPainter painter(&image);
    resgen::paint(painter, resgen::printer(origin, width, style));
    if (mark) {
        const double badge = std::round(size * 0.5);
        resgen::paint(painter, resgen::mark(*mark, QPointF(size - badge, size - badge), badge,
                                            std::max(1.0, size / 32.0)));
    }
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Application icons: fine lines and details from 32 pixels up.
Style appStyle(int size) {
    return Style{
        .outline = std::max(1.0, std::round(size / 28.0)), .fineDetail = size >= 32, .snap = true};
}

// Tray icons: panels often shrink them to 16-24 pixels, so lines are bold and details few.
Style trayStyle(int size) {
    return Style{.outline = size / 16.0, .fineDetail = false, .snap = true};
}

QByteArray qrc() {
    QByteArray text =
        "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/kmx4410rs\">\n";
    for (const QString& name : resources) text += "    <file>" + name.toUtf8() + "</file>\n";
    text += "  </qresource>\n</RCC>\n";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kmx4410rs-res-gen OUTPUT_DIR\n");
        return 2;
    }
    outDir.setPath(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(outDir.path())) {
        report(QStringLiteral("cannot create %1").arg(outDir.path()));
        return 1;
    }

    const struct {
        const char* name;
        QColor background;
    } states[] = {
        {"normal", QColor(117, 255, 255)},
        {"error", QColor(255, 124, 124)},
        {"warning", QColor(255, 255, 118)},
    };
    for (const auto& state : states) {
        const QString base = QStringLiteral("status-") + QLatin1StringView(state.name);
        const QImage picture = statusPicture(state.background, 1);
        saveImage(picture, base + QStringLiteral(".bmp"), "BMP");
        saveImage(picture, base + QStringLiteral(".png"), "PNG");
        saveImage(statusPicture(state.background, 2), base + QStringLiteral("@2x.png"), "PNG");
        resources << base + QStringLiteral(".bmp") << base + QStringLiteral(".png")
                  << base + QStringLiteral("@2x.png");
    }

    const struct {
        const char* name;
        std::optional<Mark> mark;
    } trays[] = {
        {"tray", std::nullopt}, {"tray-error", Mark::Error}, {"tray-warning", Mark::Warning}};
    for (const auto& tray : trays) {
        const QString base = QLatin1StringView(tray.name);
        saveImage(icon(32, trayStyle(32), tray.mark), base + QStringLiteral(".png"), "PNG");
        saveImage(icon(64, trayStyle(64), tray.mark), base + QStringLiteral("@2x.png"), "PNG");
        resources << base + QStringLiteral(".png") << base + QStringLiteral("@2x.png");
    }

    for (int size : {16, 32, 48, 64, 128}) {
        saveImage(icon(size, appStyle(size)),
                  QStringLiteral("icons/hicolor/%1x%1/apps/kmx4410rs.png").arg(size), "PNG");
    }
    // The scalable icon is the 64-pixel drawing without rounding to whole pixels.
    const Style scalable{.outline = 2, .fineDetail = true, .snap = false};
    saveText(
        resgen::svg(resgen::printer(QPointF(2, std::round((64 - resgen::printerHeight(60)) / 2)),
                                    60, scalable),
                    64, QStringLiteral("KMX4410RS printer")),
        QStringLiteral("icons/hicolor/scalable/apps/kmx4410rs.svg"));

    saveText(qrc(), QStringLiteral("resources.qrc"));
    return failed ? 1 : 0;
}
