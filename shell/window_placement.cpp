#include "shell/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace pixloom::shell {
namespace {

std::optional<QRect>& TestArea() {
    static std::optional<QRect> area;
    return area;
}

// The frame of a window on the screen: zero until the window manager has framed it.
QMargins FrameOfShown(const QWidget& w) {
    const QRect frame = w.frameGeometry(), client = w.geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

// One axis: the start nearest wanted at which length fits between low and high
// (inclusive ends), or low when it does not fit.
int KeepWithin(int wanted, int length, int low, int high) {
    return std::max(low, std::min(wanted, high + 1 - length));
}

}  // namespace

QRect AvailableArea(const QWidget* near) {
    if (TestArea()) return *TestArea();
    QScreen* screen = near ? near->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
}

void SetAvailableAreaForTests(std::optional<QRect> area) { TestArea() = area; }

QMargins FrameOf(const QWidget* window, const QWidget* shown) {
    if (window && window->isVisible()) {
        const QMargins own = FrameOfShown(*window);
        if (!own.isNull()) return own;
    }
    if (shown && shown->isVisible()) return FrameOfShown(*shown);
    return {};
}

QPoint KeepTitleBarOn(const QRect& area, QPoint wanted, QSize frameSize, int titleHeight) {
    const int x = KeepWithin(wanted.x(), frameSize.width(), area.left(), area.right());
    const int y = KeepWithin(wanted.y(), std::max(titleHeight, 1), area.top(), area.bottom());
    return QPoint(x, y);
}

QPoint CentreOn(const QRect& area, QSize frameSize, int titleHeight) {
    const QPoint centred(area.x() + (area.width() - frameSize.width()) / 2,
                         area.y() + (area.height() - frameSize.height()) / 2);
    // Too high for the area: the title bar at its top, the rest below the screen.
    const int y = frameSize.height() > area.height() ? area.y() : centred.y();
    return KeepTitleBarOn(area, QPoint(centred.x(), y), frameSize, titleHeight);
}

QSize ClientRoom(const QRect& area, const QMargins& frame) {
    return QSize(std::max(1, area.width() - frame.left() - frame.right()),
                 std::max(1, area.height() - frame.top() - frame.bottom()));
}

void PlaceWindow(QWidget& window, std::optional<QPoint> wanted, const QMargins& frame) {
    const QRect area = AvailableArea(window.parentWidget() ? window.parentWidget() : &window);
    const QSize frameSize = window.size().grownBy(frame);
    // Before the window manager has framed a window its title bar is of the style's height.
    const int title = frame.top() > 0 ? frame.top() : window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    window.move(wanted ? KeepTitleBarOn(area, *wanted, frameSize, title) : CentreOn(area, frameSize, title));
}

}  // namespace pixloom::shell
