// Lines drawn as a one-pixel pen draws them from point to point: each segment
// without its last point, so a polyline's final point stays empty.
#pragma once
#include <QPoint>
#include <initializer_list>

class QPainter;

namespace pixloom::shell {

void DrawPolyline(QPainter& painter, std::initializer_list<QPoint> points);

// A raised frame from (left, top) to (right, bottom), both corners included: a light
// grey face, white along the left and top, black along the right and bottom.
void DrawRaisedFrame(QPainter& painter, int left, int top, int right, int bottom);

}  // namespace pixloom::shell
