// The display window: the full image in a window of its own, owned by the main window
// (above it, out of the task bar), with a caption, a system menu and a sizing border.
// Its client area is the picture's size at the moment it was opened; a picture larger
// than the screen shows at 1:1 in a client area that scrolls, no larger than the
// screen holds. Key presses go on to the main window.
#pragma once
#include <QMargins>
#include <QWidget>
#include <functional>

#include "shell/indexed_view.h"

class QScrollArea;

namespace pixloom::shell {

// What the display window's client area paints: the view, from its top-left corner.
class DisplayCanvas : public QWidget {
    Q_OBJECT
public:
    DisplayCanvas(IndexedView& view, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    IndexedView& view_;
};

class DisplayWindow : public QWidget {
    Q_OBJECT
public:
    // Title "Pixloom Image: WxH" for a picture of width x height, its frame's top-left
    // at topLeft (kept on the screen), the frame taken to be `frame` until the window
    // manager has framed it.
    DisplayWindow(int width, int height, QPoint topLeft, const QMargins& frame, QWidget* owner);

    // The size at which a picture of the given size is shown.
    static QSize ShownSize(QSize picture) { return picture; }
    // The client size for a picture shown at `shown` in a client area of at most `room`:
    // the picture's size where it fits, else the room, scroll bars (`bar` thick) taken
    // into account.
    static QSize ClientSize(QSize shown, QSize room, int bar);

    IndexedView& View() { return view_; }
    DisplayCanvas* Canvas() const { return canvas_; }
    QScrollArea* Scroller() const { return scroll_; }
    // Repaints the rows drawn since the last call; the whole picture.
    void RepaintDirty();
    void Refresh();

Q_SIGNALS:
    void Moved(QPoint topLeft);
    void KeyPressed(int key, bool down);

public:
    // Set by the owner: called as the window closes, before its view goes.
    std::function<void()> closing;

protected:
    void moveEvent(QMoveEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    IndexedView view_;
    QScrollArea* scroll_ = nullptr;
    DisplayCanvas* canvas_ = nullptr;
};

// The code the engine knows a key by: Tab, Shift, Escape, Space, F1, letters as their
// upper-case ASCII codes; 0 for keys it has no use for.
int KeyCode(int qtKey);

}  // namespace pixloom::shell
