// Where the program's windows go on the screen. Every window is placed so that its
// title bar lies on the screen's available area (the screen less its panels), whether
// it is centred or comes back where it was left, and a window that would be larger
// than that area is given no more room than the area holds.
#pragma once
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace pixloom::shell {

// The available area of the screen a window near `near` is on (the primary screen
// without one), or the one a test has set.
QRect AvailableArea(const QWidget* near = nullptr);
// Tests place windows on a screen of their own; nullopt goes back to the real one.
void SetAvailableAreaForTests(std::optional<QRect> area);

// The frame of a window not yet shown is not known: it is taken to be the frame of
// `shown` (a window of the program on the screen), or none. For a window on the
// screen, its own.
QMargins FrameOf(const QWidget* window, const QWidget* shown = nullptr);

// The frame's top-left nearest `wanted` at which the title bar (the frame's top strip,
// as high as the frame's top margin) lies within area: wholly where the frame is no
// wider than the area, else from the area's left edge, so the caption and the system
// menu show.
QPoint KeepTitleBarOn(const QRect& area, QPoint wanted, QSize frameSize, int titleHeight);
// The frame's top-left that centres it on area, then kept on it as above.
QPoint CentreOn(const QRect& area, QSize frameSize, int titleHeight);
// The largest client area that fits the area with the frame around it.
QSize ClientRoom(const QRect& area, const QMargins& frame);

// Moves a window (its frame) to `wanted`, or centres it when there is none, with its
// title bar kept on the available area; frame as FrameOf.
void PlaceWindow(QWidget& window, std::optional<QPoint> wanted, const QMargins& frame);

}  // namespace pixloom::shell
