/*
 * Loads the status pictures as RGB32 and reads a screenshot of the window against them.
 * FindPicture finds the bounding box of the picture's background colour in an area, checks that
 * the box has the picture's size, and then counts the pixels that stray from the picture.
 * CountColour and TextInk count matching pixels in the same way. Each routine first clips the area
 * to the screenshot, so an area partly off screen is cut down to what lies on screen.
 */
#include "x11/PictureCheck.h"

#include <cstdlib>

namespace x11 {
namespace {

// Each of the three channels may differ by up to 8, and alpha is ignored. For example, red 100
// against 108 is near, but against 109 it is not.
bool Near(QRgb a, QRgb b) {
    constexpr int kTolerance = 8;
    return std::abs(qRed(a) - qRed(b)) <= kTolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= kTolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= kTolerance;
}

}  // namespace

QImage StatusPicture(const std::string& name) {
    return QImage(QString::fromStdString(std::string(KMX_RES_DIR) + "/" + name + ".png"))
        .convertToFormat(QImage::Format_RGB32);
}

QRgb Background(const QImage& picture) {
    // Setting the alpha byte to opaque makes the comparisons here turn on red, green and blue
    // alone.
    return picture.pixel(0, 0) | 0xff000000u;
}

FoundPicture FindPicture(const QImage& shot, const QRect& area, const QImage& picture) {
    FoundPicture f;
    const QRect within = area & shot.rect();
    const QRgb background = Background(picture);
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            // Every exact match widens the box. A stray pixel of this colour anywhere in the area
            // therefore enlarges the box, and the size check below then fails.
            if ((shot.pixel(x, y) | 0xff000000u) == background) box |= QRect(x, y, 1, 1);
        }
    }
    f.at = box;
    // With no match the box stays null, of size 0x0, so any non-empty picture counts as not found.
    if (box.size() != picture.size()) return f;
    f.found = true;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // The box has the picture's size and lies inside the clipped area, so every offset
            // read here stays within shot.
            f.differing +=
                Near(shot.pixel(box.left() + x, box.top() + y), picture.pixel(x, y)) ? 0 : 1;
        }
    }
    return f;
}

int CountColour(const QImage& shot, const QRect& area, QRgb colour) {
    int n = 0;
    const QRect within = area & shot.rect();
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            n += (shot.pixel(x, y) | 0xff000000u) == (colour | 0xff000000u) ? 1 : 0;
        }
    }
    return n;
}

Ink TextInk(const QImage& shot, const QRect& area) {
    Ink ink;
    const QRect within = area & shot.rect();
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            // The two tests cannot both hold (blue below 80 or above 160), so a pixel counts at
            // most once. Mid-grey antialiasing counts in neither.
            if (qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80) ++ink.black;
            if (qBlue(p) > 160 && qRed(p) < 100 && qGreen(p) < 100) ++ink.blue;
        }
    }
    return ink;
}

}  // namespace x11
