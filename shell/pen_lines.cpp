/*
 * Draws lines pixel by pixel with integer steps, each segment leaving its end point to the next
 * one, and builds the raised frame from two such polylines.
 */
#include "shell/pen_lines.h"

#include <cstdlib>

#include <QPainter>

namespace pixloom::shell {
namespace {

// Bresenham's algorithm, with dy kept negative so that one error term serves all directions. From
// (0, 0) to (3, 1) it draws (0, 0), (1, 0) and (2, 1), then moves at to (3, 1).
void LineTo(QPainter& painter, QPoint& at, QPoint to) {
    int x = at.x(), y = at.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    int err = dx + dy;
    while (x != to.x() || y != to.y()) {
        painter.drawPoint(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    at = to;
}

}  // namespace

void DrawPolyline(QPainter& painter, std::initializer_list<QPoint> points) {
    if (points.size() == 0) return;
    auto it = points.begin();
    QPoint at = *it;
    for (++it; it != points.end(); ++it) LineTo(painter, at, *it);
}

void DrawRaisedFrame(QPainter& painter, int left, int top, int right, int bottom) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A rectangle filled without an outline leaves its right and bottom edge to the
    // lines; the two corners no line reaches keep the window's background.
    painter.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), QColor(192, 192, 192));
    painter.setPen(Qt::white);
    // For corners (0, 0) and (10, 10) white runs from (0, 9) up to (0, 0) and right to (8, 0); (9,
    // 0) stays grey.
    DrawPolyline(painter, {{left, bottom - 1}, {left, top}, {right - 1, top}});
    painter.setPen(Qt::black);
    DrawPolyline(painter, {{right, top + 1}, {right, bottom}, {left, bottom}});
    painter.restore();
}

}  // namespace pixloom::shell
