/*
 * Builds icon scenes as ordered lists of filled shapes and writes them out. printer draws a
 * printer from fractions of its width through Grid, which can snap to whole pixels; mark draws an
 * error disc or a warning triangle with a "!", led by an erase shape that clears a gap around it.
 * paint fills a scene on a QPainter in order, clearing for erase shapes and using a linear
 * gradient where the two fill colours differ; svg writes the same scene as SVG paths and drops
 * erase shapes. Later shapes cover earlier ones, so the order inside each builder matters.
 */
#include "Drawing.h"

#include <QLineF>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRectF>
#include <algorithm>
#include <cmath>

namespace resgen {
namespace {

// Lengths below are fractions of the printer's width; heights too, so it keeps its shape.
constexpr double kHeight = 0.88;
constexpr double kBackY = 0.20;    // back edge of the top face
constexpr double kFrontY = 0.36;   // edge between the top face and the front
constexpr double kBottomY = 0.84;  // bottom of the body; the base sticks out below
// Height of the seam above the paper cassette, the lowest band of the body.
constexpr double kCassetteY = 0.68;

const QColor kOutline(0x3a, 0x3f, 0x47);
const QColor kBase(0x2c, 0x31, 0x38);
const QColor kCrease(0x8c, 0x93, 0x9c);
const QColor kSeam(0x7a, 0x81, 0x8b);
const QColor kSlot(0x30, 0x35, 0x3c);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kPaperShade(0xe8, 0xec, 0xf0);
const QColor kText(0x9e, 0xa7, 0xb2);
const QColor kPanel(0x4a, 0x51, 0x5b);
const QColor kButton(0xc4, 0xca, 0xd2);
const QColor kLedLight(0xa8, 0xff, 0xb6);
const QColor kLed(0x1e, 0xc8, 0x4a);

// Maps the printer's fractions to pixels, rounding to whole pixels when asked.
struct Grid {
    // Top-left of the printer in pixels; both x and y fractions are measured from it.
    QPointF origin;
    double width;
    bool snap;

    double round(double v) const { return snap ? std::round(v) : v; }
    double x(double f) const { return round(origin.x() + f * width); }
    // y is scaled by width as well; with width 64 at origin (0, 0), y(0.2) is 12.8, or 13 when
    // snapping.
    double y(double f) const { return round(origin.y() + f * width); }
    // At least `min` pixels, so small sizes keep every part.
    double len(double f, double min = 1) const { return std::max(min, round(f * width)); }
};

// Equal colours at both ends mark a solid fill; paint and svg test from == to to tell it from a
// gradient.
Shape flat(const QPainterPath& path, const QColor& colour) {
    return {path, {colour, colour, {}, {}}};
}

// The gradient runs down the left side of the path's bounds, top to bottom, so it varies only
// vertically.
Shape vertical(const QPainterPath& path, const QColor& top, const QColor& bottom) {
    const QRectF r = path.boundingRect();
    return {path, {top, bottom, r.topLeft(), r.bottomLeft()}};
}

// Takes the four edges, not a size; a radius of 0 gives sharp corners.
QPainterPath rect(double left, double top, double right, double bottom, double radius = 0) {
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(QRectF(QPointF(left, top), QPointF(right, bottom)), radius, radius);
    else
        path.addRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
    return path;
}

QPainterPath ellipse(const QRectF& r) {
    QPainterPath path;
    path.addEllipse(r);
    return path;
}

// A zero vector comes back unchanged instead of being divided by zero.
QPointF unit(QPointF v) {
    const double l = std::hypot(v.x(), v.y());
    return l > 0 ? v / l : v;
}

// Moves every edge of a convex polygon, listed clockwise on screen, inwards by d (out if d < 0).
QPolygonF inset(const QPolygonF& poly, double d) {
    const qsizetype n = poly.size();
    std::vector<QLineF> edges;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = poly[i];
        const QPointF b = poly[(i + 1) % n];
        const QPointF dir = unit(b - a);
        // Left-hand normal of the edge, scaled by d; with y growing downwards and clockwise order
        // it points inside, e.g. the edge (0,0) to (10,0) with d 2 moves to y 2.
        const QPointF in(-dir.y() * d, dir.x() * d);
        edges.emplace_back(a + in, b + in);
    }
    QPolygonF out;
    for (qsizetype i = 0; i < n; ++i) {
        QPointF p;
        // Each new corner is where the shifted edge before it meets the shifted edge after it,
        // found on the lines extended as far as needed.
        edges[static_cast<size_t>((i + n - 1) % n)].intersects(edges[static_cast<size_t>(i)], &p);
        out << p;
    }
    return out;
}

// A polygon with each corner rounded by about `radius` (a circle's quarter at right angles).
QPainterPath rounded(const QPolygonF& poly, double radius) {
    constexpr double kKappa = 0.5523;
    const qsizetype n = poly.size();
    QPainterPath path;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF prev = poly[(i + n - 1) % n];
        const QPointF p = poly[i];
        const QPointF next = poly[(i + 1) % n];
        // Capped at half of each neighbouring edge, so two corners' curves never overlap on one
        // edge; e.g. radius 5 beside an edge of length 6 becomes 3.
        const double r =
            std::min({radius, QLineF(prev, p).length() / 2, QLineF(p, next).length() / 2});
        // a and b are where the curve leaves the incoming edge and joins the outgoing one.
        const QPointF a = p + unit(prev - p) * r;
        const QPointF b = p + unit(next - p) * r;
        if (i == 0)
            path.moveTo(a);
        else
            path.lineTo(a);
        // Both control points lie kKappa of the way towards the corner, which at a right angle
        // approximates a quarter circle.
        path.cubicTo(a + (p - a) * kKappa, b + (p - b) * kKappa, b);
    }
    // Closing adds the straight edge from the last corner's curve back to the first corner's
    // start.
    path.closeSubpath();
    return path;
}

// The band of `shape` between two heights.
QPainterPath band(const QPainterPath& shape, double top, double bottom) {
    // One extra pixel on each side keeps the clipping rectangle from shaving the shape's side
    // edges.
    const QRectF r = shape.boundingRect().adjusted(-1, 0, 1, 0);
    return shape.intersected(rect(r.left(), top, r.right(), bottom));
}

// A bold "!" centred on x, from top to bottom, stroke `w` wide.
void exclamation(Scene& scene, double x, double top, double bottom, double w, const QColor& c) {
    const double dotTop = bottom - w;
    // From the bottom up: a dot w tall, a gap of at least one pixel, then the bar; e.g. w 4 and
    // bottom 20 put the dot from 16 and end the bar at 14.
    const double barBottom = dotTop - std::max(1.0, std::round(w * 0.6));
    scene.push_back(flat(rect(x - w / 2, top, x + w / 2, barBottom, w * 0.3), c));
    scene.push_back(flat(rect(x - w / 2, dotTop, x + w / 2, bottom, w * 0.3), c));
}

}  // namespace

// Matches the bottom of the base, the lowest part printer draws.
double printerHeight(double width) {
    return kHeight * width;
}

Scene printer(QPointF origin, double width, const Style& style) {
    const Grid g{origin, width, style.snap};
    // Outline thickness in pixels; borders are made by painting a shape and then a smaller one
    // over it.
    const double t = style.outline;
    Scene s;

    // The base the body stands on: a dark strip a little narrower than the body.
    s.push_back(flat(rect(g.x(0.04), g.y(kBottomY) - t, g.x(0.96), g.y(kHeight), t), kBase));

    // Body: the top face narrows towards the back, as seen from a little above.
    const QPolygonF outer{{g.x(0.09), g.y(kBackY)},  {g.x(0.91), g.y(kBackY)},
                          {g.x(1.0), g.y(kFrontY)},  {g.x(1.0), g.y(kBottomY)},
                          {g.x(0.0), g.y(kBottomY)}, {g.x(0.0), g.y(kFrontY)}};
    const double radius = 0.05 * width;
    // The inner radius shrinks by t so the border stays t wide around corners; 0.5 keeps some
    // rounding when t exceeds the radius.
    const QPainterPath inner = rounded(inset(outer, t), std::max(radius - t, 0.5));
    // Painted first; the bands of the inner shape that follow leave only a rim t wide showing.
    s.push_back(flat(rounded(outer, radius), kOutline));

    // The inner shape is painted in five horizontal bands: top face, a crease t high, front, a
    // seam t high and the cassette; the first band starts at y 0 to take in all of the body above
    // the crease.
    const double frontY = g.y(kFrontY);
    const double cassetteY = g.y(kCassetteY);
    const double bottom = g.y(kBottomY);
    s.push_back(
        vertical(band(inner, 0, frontY), QColor(0xfd, 0xfe, 0xff), QColor(0xe2, 0xe6, 0xeb)));
    s.push_back(flat(band(inner, frontY, frontY + t), kCrease));
    s.push_back(vertical(band(inner, frontY + t, cassetteY), QColor(0xf1, 0xf3, 0xf5),
                         QColor(0xd6, 0xda, 0xdf)));
    s.push_back(flat(band(inner, cassetteY, cassetteY + t), kSeam));
    s.push_back(vertical(band(inner, cassetteY + t, bottom), QColor(0xd3, 0xd7, 0xdc),
                         QColor(0xb4, 0xba, 0xc2)));

    // Output slot on the top, with the printed sheet coming out of it.
    const double slotTop = g.y(0.25);
    // The slot is 0.05 widths deep but at least 1.5 outlines; e.g. width 32 and t 2 give max(3,
    // 2), so 3.
    const double slotBottom = slotTop + g.len(0.05, std::round(1.5 * t));
    s.push_back(flat(rect(g.x(0.19), slotTop, g.x(0.81), slotBottom, t / 2), kSlot));
    // The sheet reaches down into the slot by half its depth, at least t, and is drawn after the
    // slot so it covers that part.
    const double sheetBottom = slotTop + std::max(t, g.round((slotBottom - slotTop) / 2));
    const double sheetLeft = g.x(0.26);
    const double sheetRight = g.x(0.74);
    const double sheetTop = g.y(0.0);
    s.push_back(flat(rect(sheetLeft, sheetTop, sheetRight, sheetBottom), kOutline));
    // Paper inset by t over the dark rectangle leaves an outline on three sides; its bottom meets
    // the outer bottom, so the edge inside the slot has none.
    s.push_back(vertical(rect(sheetLeft + t, sheetTop + t, sheetRight - t, sheetBottom), kPaper,
                         kPaperShade));
    if (style.fineDetail) {
        const double h = g.len(0.025);
        const double left = g.x(0.32);
        // The step is at least twice the line height, so gaps are at least as tall as a line.
        const double step = g.len(0.055, 2 * h);
        const double rights[] = {g.x(0.68), g.x(0.68), g.x(0.56)};
        double y = sheetTop + t + g.len(0.04);
        for (double right : rights) {
            // Stops once a line would come within t of the slot, so short sheets get fewer lines.
            if (y + h > slotTop - t) break;
            s.push_back(flat(rect(left, y, right, y + h), kText));
            y += step;
        }
    }

    // Control panel on the front right with its green status LED and a button.
    const double panelTop = g.y(0.43);
    const double panelBottom = panelTop + g.len(0.14, 3);
    const double panelLeft = g.x(0.60);
    const double panelRight = g.x(0.91);
    const double panelH = panelBottom - panelTop;
    s.push_back(flat(rect(panelLeft, panelTop, panelRight, panelBottom, panelH * 0.2), kPanel));
    const double led = g.len(0.08, 1);
    // The LED is centred vertically and its left margin is its top margin plus 0.01 widths; with
    // snapping, a panel 10 high and an LED 5 high give a top margin of 3.
    const double ledTop = panelTop + g.round((panelH - led) / 2);
    const double ledLeft = panelLeft + (ledTop - panelTop) + g.len(0.01, 0);
    s.push_back(vertical(ellipse(QRectF(ledLeft, ledTop, led, led)), kLedLight, kLed));
    if (style.fineDetail) {
        const double bh = g.len(0.04);
        const double by = panelTop + g.round((panelH - bh) / 2);
        // The button's right margin mirrors the LED's left margin.
        const double right = panelRight - (ledLeft - panelLeft);
        s.push_back(flat(rect(right - g.len(0.09), by, right, by + bh, bh * 0.3), kButton));
    }

    // Handle of the paper cassette.
    if (style.fineDetail) {
        const double h = g.len(0.04, t);
        // Centred between the seam line and the bottom of the body.
        const double top = g.round((cassetteY + bottom - h) / 2);
        s.push_back(flat(rect(g.x(0.38), top, g.x(0.62), top + h, t), kSeam));
    }
    return s;
}

Scene mark(Mark kind, QPointF topLeft, double size, double gap) {
    Scene s;
    // About a sixteenth of the size, at least one pixel; size 24 gives round(1.5), so 2.
    const double edge = std::max(1.0, std::round(size / 16));
    const double cx = topLeft.x() + size / 2;
    // Even widths, as the badge sizes are, keep the "!" on whole pixels.
    const double bar = std::max(2.0, 2 * std::round(size * 0.07));
    if (kind == Mark::Error) {
        const QRectF disc(topLeft, QSizeF(size, size));
        // Erase shape first: the disc grown by gap clears a ring in whatever was painted before
        // it.
        s.push_back({ellipse(disc.adjusted(-gap, -gap, gap, gap)), {}, true});
        s.push_back(flat(ellipse(disc), QColor(0x9e, 0x12, 0x18)));
        // The dark full disc shows as a rim edge wide around this shrunken gradient disc.
        s.push_back(vertical(ellipse(disc.adjusted(edge, edge, -edge, -edge)),
                             QColor(0xff, 0x5c, 0x52), QColor(0xd4, 0x1c, 0x24)));
        exclamation(s, cx, topLeft.y() + std::round(size * 0.2),
                    topLeft.y() + std::round(size * 0.8), bar, Qt::white);
    } else {
        const QPolygonF triangle{{cx, topLeft.y()},
                                 {topLeft.x() + size, topLeft.y() + size * 0.92},
                                 {topLeft.x(), topLeft.y() + size * 0.92}};
        const double radius = size * 0.12;
        // inset with -gap moves the edges out, and the radius grows by gap so the cleared margin
        // follows the rounded corners.
        s.push_back({rounded(inset(triangle, -gap), radius + gap), {}, true});
        s.push_back(flat(rounded(triangle, radius), QColor(0x8a, 0x5a, 0x00)));
        // Shrunk by edge, so the dark triangle underneath shows as its rim.
        s.push_back(vertical(rounded(inset(triangle, edge), std::max(radius - edge, 0.5)),
                             QColor(0xff, 0xe0, 0x5a), QColor(0xff, 0xae, 0x00)));
        exclamation(s, cx, topLeft.y() + std::round(size * 0.3),
                    topLeft.y() + std::round(size * 0.84), bar, QColor(0x24, 0x24, 0x24));
    }
    return s;
}

void paint(QPainter& painter, const Scene& scene) {
    // No pen: every outline in a scene is made of stacked fills.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Shape& shape : scene) {
        if (shape.erase) {
            // Clear mode makes the path transparent whatever the brush; the mode is reset so later
            // shapes paint normally.
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            painter.fillPath(shape.path, Qt::black);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        } else if (shape.fill.from == shape.fill.to) {
            painter.fillPath(shape.path, shape.fill.from);
        } else {
            QLinearGradient gradient(shape.fill.start, shape.fill.end);
            gradient.setColorAt(0, shape.fill.from);
            gradient.setColorAt(1, shape.fill.to);
            painter.fillPath(shape.path, gradient);
        }
    }
}

namespace {

QString number(double v) {
    QString s = QString::number(v, 'f', 3);
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
    return s == u"-0" ? QStringLiteral("0") : s;
}

QString point(QPointF p) {
    return number(p.x()) + u' ' + number(p.y());
}

// Qt stores a cubic as a CurveTo element followed by two data elements, hence the three points and
// the skip by two below.
QString pathData(const QPainterPath& path) {
    QString d;
    QPointF start;
    QPointF last;
    bool open = false;
    const auto close = [&] {
        // Z is written only for a subpath that ended where it began; other subpaths stay open.
        if (open && start == last) d += u'Z';
        open = false;
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            close();
            start = last = e;
            open = true;
            d += u'M' + point(e);
        } else if (e.isLineTo()) {
            last = e;
            d += u'L' + point(e);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            last = path.elementAt(i + 2);
            d += u'C' + point(e) + u' ' + point(path.elementAt(i + 1)) + u' ' + point(last);
            i += 2;
        }
    }
    close();
    return d;
}

QString colour(const QColor& c) {
    return c.name(QColor::HexRgb);
}

// Opacity only where a colour has any, to keep the file short.
QString opacity(const char* attribute, const QColor& c) {
    // Fully opaque colours need no attribute, as SVG fills are opaque by default.
    if (c.alpha() == 255) return {};
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1StringView(attribute), number(c.alphaF()));
}

}  // namespace

QByteArray svg(const Scene& scene, int size, const QString& title) {
    QString defs;
    QString body;
    // Numbers the gradient ids g0, g1 and so on, unique within one file.
    int gradients = 0;
    for (const Shape& shape : scene) {
        // Erase shapes are skipped, so the gap around a badge is not cleared in SVG output; empty
        // paths would only give empty d attributes.
        if (shape.erase || shape.path.isEmpty()) continue;
        QString fill;
        QString fillOpacity;
        const Fill& f = shape.fill;
        if (f.from == f.to) {
            fill = colour(f.from);
            fillOpacity = opacity("fill-opacity", f.from);
        } else {
            const QString id = QStringLiteral("g%1").arg(gradients++);
            // userSpaceOnUse makes the endpoints absolute coordinates, the same ones paint gives
            // QLinearGradient.
            defs += QStringLiteral(
                        "    <linearGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" "
                        "x1=\"%2\" y1=\"%3\" x2=\"%4\" y2=\"%5\">\n"
                        "      <stop offset=\"0\" stop-color=\"%6\"%7/>\n"
                        "      <stop offset=\"1\" stop-color=\"%8\"%9/>\n"
                        "    </linearGradient>\n")
                        .arg(id, number(f.start.x()), number(f.start.y()), number(f.end.x()),
                             number(f.end.y()), colour(f.from), opacity("stop-opacity", f.from),
                             colour(f.to), opacity("stop-opacity", f.to));
            fill = QStringLiteral("url(#%1)").arg(id);
        }
        // Qt's winding fill maps to SVG nonzero and odd-even fill to evenodd, so holes render the
        // same.
        const QString rule = shape.path.fillRule() == Qt::WindingFill ? QStringLiteral("nonzero")
                                                                      : QStringLiteral("evenodd");
        body += QStringLiteral("  <path fill=\"%1\"%2 fill-rule=\"%3\" d=\"%4\"/>\n")
                    .arg(fill, fillOpacity, rule, pathData(shape.path));
    }
    const QString n = QString::number(size);
    QString out = QStringLiteral(
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"%1\" "
                      "height=\"%1\" viewBox=\"0 0 %1 %1\">\n"
                      "  <title>%2</title>\n")
                      .arg(n, title.toHtmlEscaped());
    // defs are written only when at least one shape has a gradient.
    if (!defs.isEmpty()) out += QStringLiteral("  <defs>\n") + defs + QStringLiteral("  </defs>\n");
    out += body + QStringLiteral("</svg>\n");
    return out.toUtf8();
}

}  // namespace resgen
