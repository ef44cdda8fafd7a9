#include "shell/my_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "shell/pen_lines.h"

namespace pixloom::shell {
namespace {

// One state for every button of the class: only one can hold the pointer at a time.
struct ButtonState {
    // Not owned and never dereferenced, just compared with this.
    MyButton* captured = nullptr;
    bool pressed = false;
};
ButtonState state;

const QColor kFace(192, 192, 192);
const QColor kShadow(128, 128, 128);

void DrawTextInBox(QPainter& painter, int bx, int by, int w, int h, const QString& text) {
    QString shown = text;
    // The ampersand takes no width on screen, so it is removed before measuring but kept in the
    // text that is drawn.
    shown.remove(QLatin1Char('&'));
    const QFontMetrics m(painter.font());
    const int cx = m.horizontalAdvance(shown), cy = m.height();
    const int mx = (bx + w) / 2, my = (by + h) / 2;
    // The right and bottom edges lie outside the box.
    const QRect box(QPoint(mx - (cx + 1) / 2 - 1, my - (cy + 1) / 2 - 1),
                    QPoint(mx + (cx + 1) / 2, my + (cy + 1) / 2));
    // The text's own background is the face colour.
    painter.fillRect(box, kFace);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text);
}

}  // namespace

void DrawMyButtonFace(QPainter& painter, int x, int y, int w, int h, const QString& text, bool pressed) {
    // R and B are themselves part of the face, so a widget passes its size less one: 95 and 23 for
    // 96 x 24 pixels.
    const int R = x + w, B = y + h;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(QPoint(x, y), QPoint(R, B)), kFace);
    if (!pressed) {
        painter.setPen(Qt::white);
        DrawPolyline(painter,
                     {{x, B - 1}, {x, y}, {R - 1, y}, {R - 2, y + 1}, {x + 1, y + 1}, {x + 1, B - 2}});
        painter.setPen(kShadow);
        DrawPolyline(
            painter,
            {{x + 1, B - 2}, {R - 2, B - 2}, {R - 2, y + 1}, {R - 3, y + 2}, {R - 3, B - 3}, {x + 1, B - 3}});
        DrawTextInBox(painter, x, y, w, h, text);
    } else {
        painter.setPen(kShadow);
        DrawPolyline(painter, {{x, B - 1}, {x, y}, {R - 1, y}});
        // The text moves one pixel right and down with the sunken face.
        DrawTextInBox(painter, x + 1, y + 1, w, h, text);
    }
    painter.restore();
}

MyButton::MyButton(const QString& text, int id, QWidget* parent)
    : QWidget(parent), text_(text.left(79)), id_(id) {
    // A click leaves the keyboard focus where it is until the release handler moves it.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool MyButton::Pressed() const { return state.captured == this && state.pressed; }

// The border is the control's own, outside the area the face is drawn in: the face
// starts inside it, measured by the whole button as ever, so its right and bottom
// edges lie under the border.
void MyButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    painter.save();
    painter.setClipRect(inside);
    painter.translate(inside.topLeft());
    DrawMyButtonFace(painter, 0, 0, width() - 1, height() - 1, text_, Pressed());
    painter.restore();
    // Filled, not stroked: a unit wide on every screen, however many device pixels.
    const int w = width(), h = height();
    for (const QRect& edge :
         {QRect(0, 0, w, 1), QRect(0, h - 1, w, 1), QRect(0, 0, 1, h), QRect(w - 1, 0, 1, h)})
        painter.fillRect(edge, Qt::black);
}

void MyButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    state.captured = this;
    state.pressed = true;
    // repaint() draws at once, where update() would wait for the event loop.
    repaint();
}

void MyButton::mouseMoveEvent(QMouseEvent* e) {
    // Qt keeps sending moves to the widget that was pressed, even from outside it, so leaving and
    // returning can be noticed.
    if (state.captured != this) return;
    const QPoint at = e->position().toPoint();
    const bool inside = at.x() >= 0 && at.x() <= width() - 1 && at.y() >= 0 && at.y() <= height() - 1;
    if (!inside && state.pressed) {
        state.pressed = false;
        repaint();
    } else if (inside && !state.pressed) {
        state.pressed = true;
        repaint();
    }
}

void MyButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || state.captured != this) return;
    // Read before the state is cleared; the state is cleared before the signal, so a directly
    // connected slot finds the button released.
    const bool click = state.pressed;
    state.captured = nullptr;
    state.pressed = false;
    repaint();
    if (click) Q_EMIT Command(id_);
    // Happens after a release outside as well, when no command is sent.
    if (QWidget* main = window()) main->setFocus(Qt::OtherFocusReason);
}

}  // namespace pixloom::shell
