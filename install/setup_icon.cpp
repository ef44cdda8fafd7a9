// Drawing the setup's icon.
#include "install/setup_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace install {

QPixmap SetupIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    // The disk: dark blue with a white label and a grey shutter.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0, 0, 128));
    p.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 2, 2);
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(7.5, 2.5, 9, 6));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.5, 12.5, 13, 9));
    // The box it goes into, and the arrow.
    p.setBrush(QColor(230, 190, 90));
    p.drawRect(QRectF(14.5, 20.5, 15, 9));
    QPainterPath arrow;
    arrow.moveTo(18, 10);
    arrow.lineTo(24, 10);
    arrow.lineTo(24, 15);
    arrow.lineTo(28, 15);
    arrow.lineTo(21, 22);
    arrow.lineTo(14, 15);
    arrow.lineTo(18, 15);
    arrow.closeSubpath();
    p.setBrush(QColor(220, 0, 0));
    p.drawPath(arrow);
    return pixmap;
}

}  // namespace install
