// The display window: the full image in a window of its own, owned by the main window
// (above it, out of the task bar), with a caption, a system menu and a sizing border.
// Its client area is the picture's size at the moment it was opened; a picture larger
// than the screen shows at 1:1 in a client area that scrolls, no larger than the
// screen holds. Key presses go on to the main window, but for the zoom.
//
// Zoom (an addition): Ctrl + "+", Ctrl + "-", Ctrl + "0" and Ctrl + wheel show the
// picture 1, 2, 3, 4 or 8 times larger, each pixel a block of its colour. Only what is
// shown changes: the view, the buffer and everything the engine sees stay in the
// picture's own coordinates, and ShownSize is the one place the factor applies.
#pragma once
#include <QMargins>
#include <QWidget>
#include <functional>

#include "shell/indexed_view.h"

class QScrollArea;

namespace pixloom::shell {

// What the display window's client area paints: the view, from its top-left corner,
// each pixel zoom x zoom times.
class DisplayCanvas : public QWidget {
    Q_OBJECT
public:
    DisplayCanvas(IndexedView& view, QWidget* parent);
    int Zoom() const { return zoom_; }
    void SetZoom(int zoom) { zoom_ = zoom; }
    // Repaints what shows the picture's rectangle r.
    void UpdatePicture(const QRect& r);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    IndexedView& view_;
    int zoom_ = 1;
};

class DisplayWindow : public QWidget {
    Q_OBJECT
public:
    // Title "Pixloom Image: WxH" for a picture of width x height, its frame's top-left
    // at topLeft (kept on the screen), the frame taken to be `frame` until the window
    // manager has framed it.
    DisplayWindow(int width, int height, QPoint topLeft, const QMargins& frame, QWidget* owner);

    // The size at which a picture of the given size is shown at a zoom.
    static QSize ShownSize(QSize picture, int zoom = 1) { return picture * zoom; }
    // The zooms offered, and the one after `zoom` in or out (the same at either end).
    static constexpr int kZooms[] = {1, 2, 3, 4, 8};
    static int NextZoom(int zoom, bool in);
    int Zoom() const { return canvas_->Zoom(); }
    // Shows the picture at a zoom of kZooms: the title says it, the client area grows
    // or shrinks to fit as at opening, scrolling where the screen is too small.
    void SetZoom(int zoom);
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
    // Nothing shows where the focus is: it comes and goes (the main window takes it back
    // after each command) without a repaint.
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Ctrl + "+", "-" or "0": the zoom it chooses, or 0 for another key.
    int ZoomKey(const QKeyEvent& e) const;
    // Sized to show shown whole, or as much as the available area leaves room for,
    // with scroll bars for the rest.
    void FitTo(QSize shown);

    IndexedView view_;
    QString title_;
    int zoomKeyDown_ = 0;       // the Qt key of a zoom key held down
    quint32 zoomScanCode_ = 0;  // and its place on the keyboard, where the platform says
    QMargins frame_;
    QScrollArea* scroll_ = nullptr;
    DisplayCanvas* canvas_ = nullptr;
};

// The code the engine knows a key by: Tab, Shift, Escape, Space, F1, letters as their
// upper-case ASCII codes; 0 for keys it has no use for.
int KeyCode(int qtKey);

}  // namespace pixloom::shell
