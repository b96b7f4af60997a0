/*
 * Converts dialog units to pixels from a font's average letter width and line height, rounding
 * each conversion as MulDiv does.
 */
#include "gui/DialogUnits.h"

#include <QFontMetrics>
#include <QString>

namespace gui {
namespace {

// Windows' MulDiv: a * b / c rounded to the nearest, halves away from zero.
int MulDiv(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    // Example: MulDiv(-5, 3, 2) has product -15 and half 1, so (-16) / 2 gives -8, which is -7.5
    // rounded away from zero.
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Example: an alphabet 312 pixels wide gives an average width of 6, so X(300) is 300 * 6 / 4 =
    // 450 pixels.
    averageWidth_ = MulDiv(metrics.horizontalAdvance(alphabet), 1, 52);
    height_ = metrics.height();
}

int DialogUnits::X(int units) const {
    return MulDiv(units, averageWidth_, 4);
}

int DialogUnits::Y(int units) const {
    return MulDiv(units, height_, 8);
}

QRect DialogUnits::Rect(const QRect& units) const {
    return {X(units.x()), Y(units.y()), X(units.width()), Y(units.height())};
}

}  // namespace gui
