/*
 * Draws every picture the asset tool needs with QPainter: the scalable icons (program icon,
 * stopwatch, faces, no-entry sign), the fixed 32 by 32 pointers and the opaque 640 by 480
 * background. The scalable drawers scale the painter by size/32 so all their coordinates sit on a
 * 32-unit grid, and ask Grid for line widths so no stroke falls below one real pixel. Shared shape
 * helpers (star, arrow, noEntrySign, bracketPath, digitIn) are reused across drawers. digitIn
 * reshapes the public digitPath outline to fit any box.
 */
#include "pictures.h"

#include "assets/assets.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace assets {
namespace {

// Every drawer except drawBackground starts from this, so any pixel it does not paint stays fully
// transparent.
QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Icons are designed on a 32-unit grid; a line never gets thinner than one real pixel.
struct Grid {
    explicit Grid(int size) : size(size) {}
    // After the painter is scaled by size/32, one real pixel is 32/size units. At size 16 the
    // floor is 2 units, so line(1.0) returns 2. At size 64 the floor is 0.5, so line(1.0) stays
    // 1.0.
    double line(double units) const { return std::max(units, 32.0 / size); }
    int size;
};

QPen roundPen(const QColor& colour, double width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Ten points alternate between the outer radius and 0.45 of it, pi/5 (36 degrees) apart, starting
// straight up at -pi/2, which gives a five-pointed star. An edgeWidth of zero or less draws it
// with no outline, as the chalk star on the background does.
void star(QPainter& p, QPointF centre, double outer, const QColor& fill, const QColor& edge,
          double edgeWidth) {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? outer : outer * 0.45;
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const QPointF at = centre + QPointF(r * std::cos(a), r * std::sin(a));
        if (i == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    path.closeSubpath();
    p.setPen(edgeWidth > 0 ? roundPen(edge, edgeWidth) : Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
}

// The classic pointer arrow, tip at the origin, 12 by 19 pixels.
void arrow(QPainter& p) {
    // The half-pixel coordinates put the 1-pixel outline on pixel centres. With antialiasing
    // turned off below, it covers whole pixels and the arrow stays crisp at pointer size.
    const std::array<QPointF, 7> outline = {
        QPointF(0.5, 0.5),  QPointF(0.5, 16.5), QPointF(4.5, 12.5), QPointF(7.5, 18.5),
        QPointF(9.5, 17.5), QPointF(6.5, 11.5), QPointF(11.5, 11.5)};
    // save/restore hands the caller back its own antialiasing hint, pen and brush.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::white);
    p.drawPolygon(outline.data(), static_cast<int>(outline.size()));
    p.restore();
}

// Draws a red disc lit from the upper left, then a white bar across it. The gradient centre is
// offset up-left by 0.3 and 0.35 of the radius and reaches 1.3 radii. The bar is 1.32 radii wide
// and 0.36 high, with corners rounded at 20% of its height. It returns with the pen off and a
// white brush.
void noEntrySign(QPainter& p, QPointF centre, double radius, double edge) {
    QRadialGradient disc(centre - QPointF(radius * 0.3, radius * 0.35), radius * 1.3);
    disc.setColorAt(0, QColor(0xFF, 0x5A, 0x4E));
    disc.setColorAt(1, QColor(0xC6, 0x1A, 0x1A));
    p.setPen(QPen(QColor(0x7A, 0x0E, 0x0E), edge));
    p.setBrush(disc);
    p.drawEllipse(centre, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const double w = radius * 1.32, h = radius * 0.36;
    p.drawRoundedRect(QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h), h * 0.2, h * 0.2);
}

// Builds an open outline for stroking rather than filling, for ( ) [ ] { } + or = inside box. Any
// other character gives an empty path.
QPainterPath bracketPath(QChar kind, QRectF box) {
    QPainterPath path;
    const double l = box.left(), r = box.right(), t = box.top(), b = box.bottom();
    const double mid = (t + b) / 2, w = box.width();
    // An opening bracket starts on the right and bows out to the left; a closing one is its
    // mirror image.
    const bool opening = kind == '(' || kind == '[' || kind == '{';
    // near is the side the bracket starts and ends on; far is the side it reaches towards. For '('
    // in a box from 6.4 to 11.2, near is 11.2 and far is 6.4.
    const double near = opening ? r : l, far = opening ? l : r;
    if (kind == '(' || kind == ')') {
        path.moveTo(near, t);
        // A quadratic curve returning to near peaks halfway between near and its control point.
        // With the control 0.35 widths past the far edge, the bow reaches left + 0.325 width. For
        // the icon's box from 6.4, 4.8 wide, that is x = 7.96, not the box edge.
        path.quadTo(opening ? l - w * 0.35 : r + w * 0.35, mid, near, b);
    } else if (kind == '[' || kind == ']') {
        // Three sides of a rectangle, left open on the near side.
        path.moveTo(near, t);
        path.lineTo(far, t);
        path.lineTo(far, b);
        path.lineTo(near, b);
    } else if (kind == '{' || kind == '}') {
        const double c = (l + r) / 2;
        // From the near corners the curve turns into the centre column and runs straight. Around
        // the middle it swings out to a point at far. The straight runs stop 0.35 of the
        // half-height from each end and 0.3 from the middle.
        path.moveTo(near, t);
        path.quadTo(c, t, c, t + (mid - t) * 0.35);
        path.lineTo(c, mid - (mid - t) * 0.3);
        path.quadTo(c, mid, far, mid);
        path.quadTo(c, mid, c, mid + (b - mid) * 0.3);
        path.lineTo(c, b - (b - mid) * 0.35);
        path.quadTo(c, b, near, b);
    } else if (kind == '+') {
        // Two separate strokes, each spanning the whole box.
        path.moveTo((l + r) / 2, t);
        path.lineTo((l + r) / 2, b);
        path.moveTo(l, mid);
        path.lineTo(r, mid);
    } else if (kind == '=') {
        // Two strokes, 0.18 of the box height above and below the middle.
        path.moveTo(l, mid - box.height() * 0.18);
        path.lineTo(r, mid - box.height() * 0.18);
        path.moveTo(l, mid + box.height() * 0.18);
        path.lineTo(r, mid + box.height() * 0.18);
    }
    return path;
}

// A digit's stroke placed in `box` (any size, keeping the 6:10 shape).
QPainterPath digitIn(int digit, QRectF box) {
    // Points are scaled first and then moved to the box corner. For the box (244, 78, 17, 30), the
    // digit point (3, 5) lands at (252.5, 93).
    QTransform t;
    t.translate(box.left(), box.top());
    t.scale(box.width() / 6.0, box.height() / 10.0);
    return t.map(digitPath(digit));
}

} // namespace

// Digits outside 0 to 9 give an empty path. Some control points (such as -0.4) lie outside the 6
// by 10 box. 6 and 9 are a tail plus a separate closed loop; 0 and 8 are ellipses only.
QPainterPath digitPath(int digit) {
    QPainterPath p;
    switch (digit) {
    case 0:
        p.addEllipse(QPointF(3, 5), 2.6, 4.6);
        break;
    case 1:
        p.moveTo(1.0, 2.4);
        p.lineTo(3.6, 0.4);
        p.lineTo(3.6, 9.6);
        break;
    case 2:
        p.moveTo(0.7, 2.6);
        p.cubicTo(0.9, -0.4, 5.6, -0.3, 5.3, 2.9);
        p.cubicTo(5.1, 4.9, 2.1, 6.6, 0.6, 9.6);
        p.lineTo(5.6, 9.6);
        break;
    case 3:
        p.moveTo(0.7, 1.5);
        p.cubicTo(2.0, -0.5, 5.7, 0.2, 5.1, 2.6);
        p.cubicTo(4.7, 4.3, 3.2, 4.7, 2.4, 4.7);
        p.cubicTo(4.6, 4.7, 5.8, 6.0, 5.5, 7.5);
        p.cubicTo(5.0, 10.2, 1.3, 10.3, 0.4, 8.3);
        break;
    case 4:
        p.moveTo(4.3, 9.6);
        p.lineTo(4.3, 0.4);
        p.lineTo(0.4, 6.9);
        p.lineTo(5.8, 6.9);
        break;
    case 5:
        p.moveTo(5.3, 0.4);
        p.lineTo(1.3, 0.4);
        p.lineTo(0.9, 4.5);
        p.cubicTo(2.6, 3.3, 5.7, 3.7, 5.7, 6.7);
        p.cubicTo(5.7, 10.2, 1.4, 10.4, 0.4, 8.4);
        break;
    case 6:
        p.moveTo(4.9, 0.6);
        p.cubicTo(1.6, -0.2, 0.4, 3.4, 0.5, 6.8);
        p.addEllipse(QPointF(3.0, 7.0), 2.5, 2.6);
        break;
    case 7:
        p.moveTo(0.4, 0.4);
        p.lineTo(5.6, 0.4);
        p.lineTo(2.2, 9.6);
        break;
    case 8:
        p.addEllipse(QPointF(3.0, 2.6), 2.2, 2.2);
        p.addEllipse(QPointF(3.0, 7.2), 2.6, 2.4);
        break;
    case 9:
        p.addEllipse(QPointF(3.0, 3.0), 2.5, 2.6);
        p.moveTo(5.5, 3.2);
        p.cubicTo(5.6, 6.6, 4.4, 10.0, 1.1, 9.4);
        break;
    default:
        break;
    }
    return p;
}

// Sizes under 24 get the coloured strokes without a navy edge. Only sizes of 48 and up get the two
// stars.
QImage drawAppIcon(int size) {
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const Grid g(size);
    p.scale(size / 32.0, size / 32.0);

    const QColor navy(0x0D, 0x2F, 0x6E);
    // At size 16 this outline widens from 1 unit to 2, which is one real pixel.
    p.setPen(QPen(navy, g.line(1.0)));
    p.setBrush(QColor(0x21, 0x8B, 0xEE));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5C, 0xB8, 0xFA));
    // A lighter band over the upper part of the tile, drawn without an outline.
    p.drawRoundedRect(QRectF(2.4, 2.4, 27.2, 12.5), 5.5, 5.5);
    if (size >= 48) {
        // Larger icons have room for a few stars.
        star(p, {5.6, 5.6}, 2.2, QColor(0xFF, 0xF1, 0x76), QColor(0xF5, 0x7F, 0x17), 0.4);
        star(p, {25.8, 26.0}, 2.0, QColor(0xFF, 0xF1, 0x76), QColor(0xF5, 0x7F, 0x17), 0.4);
    }

    // At size 16 the floor is 2 units, so the stroke stays 3.4.
    const double stroke = g.line(3.4);
    const QPainterPath left = bracketPath('(', QRectF(6.4, 6.0, 4.8, 20));
    const QPainterPath right = bracketPath(')', QRectF(20.8, 6.0, 4.8, 20));
    const QPainterPath plus = bracketPath('+', QRectF(11.5, 11.5, 9, 9));
    p.setBrush(Qt::NoBrush);
    if (size >= 24) {
        // The navy strokes are 1.8 units wider than the coloured ones drawn over them, so 0.9
        // units show on each side as an outline.
        p.setPen(roundPen(navy, stroke + 1.8));
        p.drawPath(left);
        p.drawPath(right);
        p.drawPath(plus);
    }
    p.setPen(roundPen(QColor(0xFF, 0xE2, 0x3A), stroke));
    p.drawPath(left);
    p.drawPath(right);
    p.setPen(roundPen(QColor(0xFF, 0x52, 0x52), stroke));
    p.drawPath(plus);
    return image;
}

// The buttons are drawn before the case. The side button, rotated 45 degrees about the centre,
// spans 16.2 to 12.8 units out. The case outline then covers its base.
QImage drawStopwatch(int size) {
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const Grid g(size);
    p.scale(size / 32.0, size / 32.0);
    const QPointF centre(16, 18);
    const double radius = 12.6;

    p.setPen(QPen(QColor(0x42, 0x42, 0x42), g.line(0.8)));
    p.setBrush(QColor(0x9E, 0x9E, 0x9E));
    p.drawRoundedRect(QRectF(13.6, 1.2, 4.8, 3.0), 1, 1);
    p.drawRect(QRectF(14.9, 3.6, 2.2, 2.6));
    p.save();
    p.translate(centre);
    p.rotate(45);
    p.drawRoundedRect(QRectF(-1.6, -radius - 3.6, 3.2, 3.4), 0.8, 0.8);
    p.restore();

    QRadialGradient rim(centre - QPointF(4, 4), radius * 1.5);
    rim.setColorAt(0, QColor(0xFF, 0x6E, 0x5E));
    rim.setColorAt(1, QColor(0xB7, 0x1C, 0x1C));
    p.setPen(QPen(QColor(0x5D, 0x10, 0x10), g.line(0.9)));
    p.setBrush(rim);
    p.drawEllipse(centre, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xFD, 0xE7));
    // A face of radius 10, leaving a 2.6-unit coloured rim.
    const double face = radius - 2.6;
    p.drawEllipse(centre, face, face);

    p.setPen(roundPen(QColor(0x26, 0x32, 0x38), g.line(1.1)));
    // Angles run clockwise from twelve o'clock (x uses sin, y uses -cos because y grows
    // downwards). Every tick ends 9.0 units out. Ticks 0, 3, 6 and 9 start at 6.6, the others at
    // 7.8, so the quarter marks are longer.
    for (int i = 0; i < 12; ++i) {
        const double a = 2 * std::numbers::pi * i / 12;
        const double outer = radius - 3.6, inner = i % 3 == 0 ? radius - 6.0 : radius - 4.8;
        p.drawLine(centre + QPointF(inner * std::sin(a), -inner * std::cos(a)),
                   centre + QPointF(outer * std::sin(a), -outer * std::cos(a)));
    }
    p.setPen(roundPen(QColor(0x1A, 0x23, 0x7E), g.line(1.8)));
    // The short hand points straight up, 6.6 units long.
    p.drawLine(centre, centre + QPointF(0, -6.6));
    p.setPen(roundPen(QColor(0xE5, 0x39, 0x35), g.line(1.2)));
    // 0.18 of a turn is 64.8 degrees clockwise, a little past the 60-degree tick.
    const double a = 2 * std::numbers::pi * 0.18;
    const double hand = 7.2;
    p.drawLine(centre, centre + QPointF(hand * std::sin(a), -hand * std::cos(a)));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x26, 0x32, 0x38));
    // The hub is drawn last so it covers the inner ends of both hands.
    p.drawEllipse(centre, 1.5, 1.5);
    return image;
}

// Disabled swaps the warm skin and brown ink for greys and drops the cheeks. Neutral changes only
// the mouth, to a straight line. Smiling and Disabled share the curved mouth.
QImage drawFace(int size, Face face) {
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const Grid g(size);
    p.scale(size / 32.0, size / 32.0);
    const bool grey = face == Face::Disabled;

    QRadialGradient skin(QPointF(12, 10), 20);
    skin.setColorAt(0, grey ? QColor(0xF2, 0xF2, 0xF2) : QColor(0xFF, 0xF5, 0x9D));
    skin.setColorAt(1, grey ? QColor(0xA8, 0xA8, 0xA8) : QColor(0xF9, 0xA8, 0x25));
    const QColor ink = grey ? QColor(0x75, 0x75, 0x75) : QColor(0x3E, 0x27, 0x23);
    const double edge = g.line(1.2);
    p.setPen(QPen(ink, edge));
    p.setBrush(skin);
    // Subtracting half the pen width keeps the outer side of the outline 14.9 units from the
    // centre however wide Grid makes it. At size 16, edge is 2, the radius is 13.9, and the
    // outline reaches 14.9.
    p.drawEllipse(QPointF(16, 16), 14.9 - edge / 2, 14.9 - edge / 2);

    if (!grey) {
        p.setPen(Qt::NoPen);
        // Cheeks at alpha 150, so the skin gradient shows through.
        p.setBrush(QColor(0xFF, 0x70, 0x60, 150));
        p.drawEllipse(QPointF(8.3, 19.2), 2.6, 1.9);
        p.drawEllipse(QPointF(23.7, 19.2), 2.6, 1.9);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(11.4, 12.4), 1.9, 2.8);
    p.drawEllipse(QPointF(20.6, 12.4), 1.9, 2.8);
    p.setBrush(Qt::white);
    // White highlights offset up and right inside each pupil.
    p.drawEllipse(QPointF(11.9, 11.4), 0.7, 0.8);
    p.drawEllipse(QPointF(21.1, 11.4), 0.7, 0.8);

    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(ink, g.line(2.0)));
    QPainterPath mouth;
    if (face == Face::Neutral) {
        mouth.moveTo(11.2, 21.6);
        mouth.lineTo(20.8, 21.6);
    } else {
        mouth.moveTo(9.0, 18.6);
        mouth.cubicTo(11.5, 25.8, 20.5, 25.8, 23.0, 18.6);
    }
    p.drawPath(mouth);
    return image;
}

QImage drawNoEntry(int size) {
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const Grid g(size);
    p.scale(size / 32.0, size / 32.0);
    const double edge = g.line(1.1);
    // The same half-pen subtraction as in drawFace keeps the outline's outer side at 14.9 units.
    noEntrySign(p, {16, 16}, 14.9 - edge / 2, edge);
    return image;
}

// Drawn at a fixed 32 pixels with no scaling. Half-pixel coordinates align the 1-pixel outlines
// with pixel centres.
QImage drawKeypadPointer() {
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    QLinearGradient body(0, 1, 0, 31);
    body.setColorAt(0, QColor(0x54, 0x6E, 0x7A));
    body.setColorAt(1, QColor(0x26, 0x32, 0x38));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(3.5, 0.5, 25, 31), 4, 4);
    p.setPen(QPen(QColor(0x1B, 0x5E, 0x20), 1));
    p.setBrush(QColor(0xC5, 0xE1, 0xA5));
    p.drawRect(QRectF(6.5, 3.5, 19, 5));

    // Keys use whole-pixel QRects with antialiasing off so their edges stay sharp.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor keys[4][3] = {
        {QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF)},
        {QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF)},
        {QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF)},
        {QColor(0xFF, 0x98, 0x00), QColor(0xFF, 0xFF, 0xFF), QColor(0x43, 0xC0, 0x4A)}};
    p.setPen(Qt::NoPen);
    // A 3 by 4 grid of 6 by 4 keys on a 7 by 5 pixel pitch. Each key is first drawn dark one pixel
    // lower, then in its colour on top, leaving a 1-pixel shadow beneath. The lowest shadow ends
    // at y = 30.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) {
            const QRect key(6 + col * 7, 11 + row * 5, 6, 4);
            p.setBrush(QColor(0x10, 0x10, 0x10));
            p.drawRect(key.translated(0, 1));
            p.setBrush(keys[row][col]);
            p.drawRect(key);
        }
    return image;
}

QImage drawExitPointer() {
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The sign sits in the lower right and is drawn first, so the arrow, with its tip at the hot
    // spot (0, 0), lies on top.
    noEntrySign(p, {22, 22}, 8.6, 1.0);
    arrow(p);
    return image;
}

QImage drawSquarePointer() {
    QImage image = canvas(32, 32);
    QPainter p(&image);
    // Antialiasing stays off here, so the 1-pixel outlines fill whole pixels.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(8, 8, 15, 15); // the outline covers 16 x 16 pixels
    p.setBrush(QColor(0x00, 0xB0, 0x3C));
    // With the outline, the green square covers pixels 12 to 19.
    p.drawRect(12, 12, 7, 7);
    return image;
}

QImage drawDigitPointer(int digit) {
    static const QColor badges[10] = {QColor(0xE5, 0x39, 0x35), QColor(0xF5, 0x7C, 0x00),
                                      QColor(0xF9, 0xA8, 0x25), QColor(0x43, 0xA0, 0x47),
                                      QColor(0x00, 0x97, 0xA7), QColor(0x1E, 0x88, 0xE5),
                                      QColor(0x5E, 0x35, 0xB1), QColor(0x8E, 0x24, 0xAA),
                                      QColor(0xD8, 0x1B, 0x60), QColor(0x6D, 0x4C, 0x41)};
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(21.5, 21.0);
    p.setPen(QPen(Qt::black, 1.1));
    // Folding the remainder keeps the index in 0 to 9 for negative digits too: -3 % 10 is -3, plus
    // 10 gives 7. Such digits still get only a badge, since digitPath returns an empty path for
    // them.
    p.setBrush(badges[((digit % 10) + 10) % 10]);
    p.drawEllipse(centre, 10.0, 10.4);
    const QPainterPath glyph =
        digitIn(digit, QRectF(centre.x() - 3.4, centre.y() - 6.0, 6.8, 12.0));
    p.setBrush(Qt::NoBrush);
    // The glyph is stroked twice, 3.6 wide in near-black and then 2.0 wide in white, leaving a
    // 0.8-unit dark edge on each side.
    p.setPen(roundPen(QColor(0x10, 0x10, 0x10), 3.6));
    p.drawPath(glyph);
    p.setPen(roundPen(Qt::white, 2.0));
    p.drawPath(glyph);
    // The arrow is drawn last so it stays on top of the badge.
    arrow(p);
    return image;
}

// Opaque RGB32 rather than canvas, because every pixel is painted: the board covers rows 386 to
// 479 and the page covers rows 0 to 385. The order matters. The board and chalk come first, then
// the shadow over the top 8 rows of the board, then the page with its grid and doodles.
QImage drawBackground() {
    constexpr int width = 640, height = 480, pageBottom = 386;
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The blackboard strip below the page carries white texts, so it stays dark.
    QLinearGradient board(0, pageBottom, 0, height);
    board.setColorAt(0, QColor(0x1F, 0x4A, 0x3A));
    board.setColorAt(1, QColor(0x17, 0x38, 0x2C));
    p.fillRect(0, pageBottom, width, height - pageBottom, board);
    p.setBrush(Qt::NoBrush);
    // White at alpha 46 reads as faint chalk on the dark green.
    const QColor chalk(255, 255, 255, 46);
    p.setPen(roundPen(chalk, 2.2));
    p.drawPath(bracketPath('{', QRectF(601, 404, 8, 30)));
    p.drawPath(bracketPath('}', QRectF(627, 404, 8, 30)));
    p.drawPath(bracketPath('+', QRectF(613, 414, 10, 10)));
    star(p, {618, 456}, 7, QColor(255, 255, 255, 36), chalk, 0);

    QLinearGradient shadow(0, pageBottom, 0, pageBottom + 8);
    shadow.setColorAt(0, QColor(0, 0, 0, 110));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(0, pageBottom, width, 8, shadow);

    p.fillRect(0, 0, width, pageBottom, QColor(0xFF, 0xFD, 0xF6));
    // Rulings every 16 pixels from 7, with antialiasing off so each is exactly 1 pixel. They stop
    // at pageBottom - 1 so they never cross the shadow.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0xC9, 0xDF, 0xF2), 1));
    for (int x = 7; x < width; x += 16)
        p.drawLine(x, 0, x, pageBottom - 1);
    for (int y = 7; y < pageBottom; y += 16)
        p.drawLine(0, y, width - 1, y);
    // The margin is a 2-pixel line at x = 45 and a 1-pixel line at x = 50.
    p.setPen(QPen(QColor(0xF0, 0x8C, 0x8C), 2));
    p.drawLine(45, 0, 45, pageBottom - 1);
    p.setPen(QPen(QColor(0xF0, 0x8C, 0x8C), 1));
    p.drawLine(50, 0, 50, pageBottom - 1);
    p.setRenderHint(QPainter::Antialiasing);

    // Pastel doodles in the free corners of the page, pale enough not to compete with the texts.
    struct Doodle {
        QChar kind;
        QRectF box;
        QColor colour;
    };
    // With the digits drawn after them, the doodles read { [ ( 2 + 3 ) ] } from left to right.
    const Doodle doodles[] = {
        {'{', QRectF(170, 66, 16, 56), QColor::fromRgb(kColoreGraffe)},
        {'[', QRectF(196, 70, 10, 48), QColor::fromRgb(kColoreQuadre)},
        {'(', QRectF(216, 74, 9, 40), QColor::fromRgb(kColoreTonde)},
        {'+', QRectF(278, 86, 16, 16), QColor(0xFF, 0xCC, 0x80)},
        {')', QRectF(344, 74, 9, 40), QColor::fromRgb(kColoreTonde)},
        {']', QRectF(362, 70, 10, 48), QColor::fromRgb(kColoreQuadre)},
        {'}', QRectF(382, 66, 16, 56), QColor::fromRgb(kColoreGraffe)},
    };
    for (const Doodle& d : doodles) {
        p.setPen(roundPen(d.colour, 4));
        p.drawPath(bracketPath(d.kind, d.box));
    }
    p.setPen(roundPen(QColor(0xC9, 0xA9, 0xF0), 4));
    p.drawPath(digitIn(2, QRectF(244, 78, 17, 30)));
    p.drawPath(digitIn(3, QRectF(310, 78, 17, 30)));

    star(p, {600, 84}, 13, QColor(0xFF, 0xEB, 0x99), QColor(0xF6, 0xC4, 0x5A), 1.5);
    star(p, {560, 132}, 8, QColor(0xFF, 0xD6, 0xE8), QColor(0xF0, 0xA0, 0xC4), 1.2);
    star(p, {470, 80}, 7, QColor(0xD4, 0xEC, 0xFF), QColor(0x9C, 0xC8, 0xEE), 1.2);
    star(p, {200, 350}, 9, QColor(0xDC, 0xF5, 0xD0), QColor(0xA6, 0xD8, 0x96), 1.2);
    star(p, {250, 160}, 9, QColor(0xFF, 0xEB, 0x99), QColor(0xF6, 0xC4, 0x5A), 1.2);

    // A pencil resting on the page, in the gap between the wrong-answer count and the exit.
    p.save();
    // The pencil is drawn in a frame moved to (372, 358) and tilted 8 degrees anticlockwise. Its
    // body is 72 units long, with the eraser to the left of the origin and the metal band
    // overlapping both. The wooden tip runs to x = 88, and the grey lead is its last 5 units.
    p.translate(372, 358);
    p.rotate(-8);
    p.setPen(QPen(QColor(0xC8, 0x9B, 0x3C), 1));
    p.setBrush(QColor(0xFF, 0xE2, 0x8A));
    p.drawRect(QRectF(0, 0, 72, 10));
    p.setBrush(QColor(0xF8, 0xB4, 0xB4));
    p.drawRoundedRect(QRectF(-12, 0, 12, 10), 3, 3);
    p.setBrush(QColor(0xD8, 0xD8, 0xD8));
    p.drawRect(QRectF(-2, 0, 5, 10));
    QPainterPath tip;
    tip.moveTo(72, 0);
    tip.lineTo(88, 5);
    tip.lineTo(72, 10);
    tip.closeSubpath();
    p.setBrush(QColor(0xF5, 0xDE, 0xB8));
    p.drawPath(tip);
    QPainterPath lead;
    lead.moveTo(83, 3.4);
    lead.lineTo(88, 5);
    lead.lineTo(83, 6.6);
    lead.closeSubpath();
    p.setBrush(QColor(0x8A, 0x8A, 0x8A));
    p.setPen(Qt::NoPen);
    p.drawPath(lead);
    p.restore();
    return image;
}

} // namespace assets
