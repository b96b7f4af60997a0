// The pictures as lists of filled shapes, so that one drawing can be painted into a bitmap of
// any size and also written out as SVG.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <vector>

class QPainter;

namespace resgen {

// A flat colour when from == to, else a linear gradient from `start` to `end`.
struct Fill {
    QColor from;
    QColor to;
    QPointF start;
    QPointF end;
};

struct Shape {
    QPainterPath path;
    Fill fill;
    bool erase = false;  // clears what lies below: the transparent gap around a corner mark
};

using Scene = std::vector<Shape>;

struct Style {
    double outline = 1;      // outline thickness in pixels
    bool fineDetail = true;  // text on the sheet, panel buttons, cassette handle
    bool snap = true;        // edges on whole pixels, so that bitmaps stay crisp
};

// The printer drawn `width` pixels wide with its top-left corner at `origin`.
Scene printer(QPointF origin, double width, const Style& style);
double printerHeight(double width);

enum class Mark { Error, Warning };
// A state badge filling the square of `size` pixels at `topLeft`, with a transparent gap of
// `gap` pixels cut around it into whatever was painted before.
Scene mark(Mark kind, QPointF topLeft, double size, double gap);

void paint(QPainter& painter, const Scene& scene);
QByteArray svg(const Scene& scene, int size, const QString& title);

}  // namespace resgen
