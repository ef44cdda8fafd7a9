/*
 * Shows the image of its IndexedView in a top-level window and passes moves and keys on as
 * signals. RepaintDirty only requests the area the view reports as changed; the drawing itself
 * happens in paintEvent. Closing runs the owner's hook first, and Qt deletes the window
 * afterwards.
 */
#include "shell/display_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

#include "engine/host.h"

namespace pixloom::shell {

int KeyCode(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab, so both must give the same code.
    case Qt::Key_Backtab: return InputEvent::Tab;
    case Qt::Key_Shift: return InputEvent::Shift;
    case Qt::Key_Escape: return InputEvent::Escape;
    case Qt::Key_Space: return InputEvent::Space;
    case Qt::Key_F1: return InputEvent::F1;
    default: break;
    }
    // Qt's codes for these keys equal their ASCII codes and pass through unchanged.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    return 0;
}

DisplayWindow::DisplayWindow(int width, int height, QPoint topLeft, QWidget* owner)
    : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("display"));
    setWindowTitle(QStringLiteral("Pixloom Image: %1x%2").arg(width).arg(height));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    resize(width, height);
    move(topLeft);
}

void DisplayWindow::RepaintDirty() {
    const QRect r = view_.TakeDirty();
    if (!r.isEmpty()) update(r);
}

void DisplayWindow::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    painter.fillRect(e->rect(), Qt::black);
    view_.Paint(painter, e->rect());
}

void DisplayWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    Q_EMIT Moved(pos());
}

void DisplayWindow::keyPressEvent(QKeyEvent* e) {
    // Only Shift loses its repeats here; other held keys send repeated presses but a single
    // release.
    if (e->isAutoRepeat() && e->key() == Qt::Key_Shift) return;
    Q_EMIT KeyPressed(KeyCode(e->key()), true);
}

void DisplayWindow::keyReleaseEvent(QKeyEvent* e) {
    if (e->isAutoRepeat()) return;
    Q_EMIT KeyPressed(KeyCode(e->key()), false);
}

void DisplayWindow::closeEvent(QCloseEvent* e) {
    if (closing) closing();
    QWidget::closeEvent(e);
}

}  // namespace pixloom::shell
