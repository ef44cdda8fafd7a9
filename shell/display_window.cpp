#include "shell/display_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "engine/host.h"
#include "shell/window_placement.h"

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

DisplayCanvas::DisplayCanvas(IndexedView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("displayCanvas"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void DisplayCanvas::UpdatePicture(const QRect& r) { update(QRect(r.topLeft() * zoom_, r.size() * zoom_)); }

void DisplayCanvas::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    // Black where the picture does not reach; under it the picture's pixels are all
    // drawn, so they are not filled first.
    const QRect drawn = view_.Rect();
    const QRegion uncovered =
        QRegion(e->rect()).subtracted(QRect(drawn.topLeft() * zoom_, drawn.size() * zoom_));
    for (const QRect& r : uncovered) painter.fillRect(r, Qt::black);
    if (zoom_ == 1) {
        view_.Paint(painter, e->rect());
        return;
    }
    // The picture's pixels under the clip, drawn scaled without smoothing: each one a
    // block of its colour.
    const QRect clip = e->rect();
    const QRect picture(QPoint(clip.left() / zoom_, clip.top() / zoom_),
                        QPoint(clip.right() / zoom_, clip.bottom() / zoom_));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.scale(zoom_, zoom_);
    view_.Paint(painter, picture);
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
    scroll_->viewport()->installEventFilter(this);
    title_ = windowTitle();
    frame_ = frame;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);

    FitTo(shown);
    PlaceWindow(*this, topLeft, frame);
}

void DisplayWindow::RepaintDirty() {
    const QRect r = view_.TakeDirty();
    if (!r.isEmpty()) canvas_->UpdatePicture(r);
}

int DisplayWindow::NextZoom(int zoom, bool in) {
    const int* at = std::find(std::begin(kZooms), std::end(kZooms), zoom);
    if (at == std::end(kZooms)) return 1;
    if (in) return at + 1 == std::end(kZooms) ? zoom : at[1];
    return at == std::begin(kZooms) ? zoom : at[-1];
}

void DisplayWindow::SetZoom(int zoom) {
    if (std::find(std::begin(kZooms), std::end(kZooms), zoom) == std::end(kZooms) || zoom == Zoom()) return;
    const QSize picture = view_.Image().isNull() ? canvas_->size() / Zoom() : view_.Image().size();
    canvas_->SetZoom(zoom);
    const QSize shown = ShownSize(picture, zoom);
    canvas_->resize(shown);
    setWindowTitle(zoom == 1 ? title_ : title_ + QStringLiteral(" (\u00D7%1)").arg(zoom));
    FitTo(shown);
    canvas_->update();
}

void DisplayWindow::FitTo(QSize shown) {
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    resize(ClientSize(shown, ClientRoom(AvailableArea(parentWidget()), frame_), bar));
}

int DisplayWindow::ZoomKey(const QKeyEvent& e) const {
    if (!(e.modifiers() & Qt::ControlModifier)) return 0;
    switch (e.key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: return NextZoom(Zoom(), true);
    case Qt::Key_Minus: return NextZoom(Zoom(), false);
    case Qt::Key_0: return 1;
    default: return 0;
    }
}

bool DisplayWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == scroll_->viewport() && e->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(e);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int steps = wheel->angleDelta().y();
            if (steps != 0) SetZoom(NextZoom(Zoom(), steps > 0));
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void DisplayWindow::Refresh() { canvas_->update(); }

void DisplayWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    Q_EMIT Moved(pos());
}

void DisplayWindow::focusInEvent(QFocusEvent*) {}
void DisplayWindow::focusOutEvent(QFocusEvent*) {}

void DisplayWindow::keyPressEvent(QKeyEvent* e) {
    if (const int zoom = ZoomKey(*e)) {
        zoomKeyDown_ = e->key();
        zoomScanCode_ = e->nativeScanCode();
        SetZoom(zoom);
        return;
    }
    // Ctrl is the zoom's and no key of the engine's: passed on, it would take the focus
    // to the main window between one zoom key and the next.
    if (e->key() == Qt::Key_Control) return;
    if (e->isAutoRepeat() && e->key() == Qt::Key_Shift) return;
    Q_EMIT KeyPressed(KeyCode(e->key()), true);
}

namespace {

// The key a zoom key is typed on where the platform does not say: "+" on "=".
int KeyTypedOn(int key) { return key == Qt::Key_Plus ? Qt::Key_Equal : key; }

}  // namespace

void DisplayWindow::keyReleaseEvent(QKeyEvent* e) {
    // A zoom key's release is the zoom's too, whether Ctrl is let go before it or after,
    // and Shift too: "+" let go after Shift is the "=" key it was typed on, the same key
    // on the keyboard.
    const bool sameKey = zoomScanCode_ != 0 ? e->nativeScanCode() == zoomScanCode_
                                            : KeyTypedOn(e->key()) == KeyTypedOn(zoomKeyDown_);
    if (zoomKeyDown_ != 0 && sameKey) {
        if (!e->isAutoRepeat()) zoomKeyDown_ = 0;
        return;
    }
    if (e->isAutoRepeat() || e->key() == Qt::Key_Control) return;
    Q_EMIT KeyPressed(KeyCode(e->key()), false);
}

void DisplayWindow::closeEvent(QCloseEvent* e) {
    if (closing) closing();
    QWidget::closeEvent(e);
}

}  // namespace pixloom::shell
