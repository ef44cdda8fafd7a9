#include "shell/display_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/host.h"
#include "shell/window_placement.h"

namespace pixloom::shell {

int KeyCode(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return InputEvent::Tab;
    case Qt::Key_Shift: return InputEvent::Shift;
    case Qt::Key_Escape: return InputEvent::Escape;
    case Qt::Key_Space: return InputEvent::Space;
    case Qt::Key_F1: return InputEvent::F1;
    default: break;
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    return 0;
}

DisplayCanvas::DisplayCanvas(IndexedView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("displayCanvas"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void DisplayCanvas::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    painter.fillRect(e->rect(), Qt::black);
    view_.Paint(painter, e->rect());
}

QSize DisplayWindow::ClientSize(QSize shown, QSize room, int bar) {
    bool across = shown.width() > room.width(), down = shown.height() > room.height();
    // A bar takes its thickness from the other direction, which may then need one too.
    if (across && !down) down = shown.height() + bar > room.height();
    if (down && !across) across = shown.width() + bar > room.width();
    return QSize(std::min(shown.width() + (down ? bar : 0), room.width()),
                 std::min(shown.height() + (across ? bar : 0), room.height()));
}

// Owned by the main window: a dialog-type window stays above its owner and is left out
// of the task bar; it keeps its caption, system menu and sizing border, without the
// minimise and maximise boxes.
DisplayWindow::DisplayWindow(int width, int height, QPoint topLeft, const QMargins& frame, QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("display"));
    setWindowTitle(QStringLiteral("Pixloom Image: %1x%2").arg(width).arg(height));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("displayScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll_->viewport()->setPalette(black);
    scroll_->viewport()->setAutoFillBackground(true);
    canvas_ = new DisplayCanvas(view_, scroll_);
    const QSize shown = ShownSize(QSize(width, height));
    canvas_->resize(shown);
    scroll_->setWidget(canvas_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);

    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    resize(ClientSize(shown, ClientRoom(AvailableArea(owner), frame), bar));
    PlaceWindow(*this, topLeft, frame);
}

void DisplayWindow::RepaintDirty() {
    const QRect r = view_.TakeDirty();
    if (!r.isEmpty()) canvas_->update(r);
}

void DisplayWindow::Refresh() { canvas_->update(); }

void DisplayWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    Q_EMIT Moved(pos());
}

void DisplayWindow::keyPressEvent(QKeyEvent* e) {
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
