// The display window: the full image in a window of its own, the client area exactly
// the image's size at the moment it was opened. Key presses go on to the main window.
#pragma once
#include <QWidget>
#include <functional>

#include "shell/indexed_view.h"

namespace pixloom::shell {

class DisplayWindow : public QWidget {
    Q_OBJECT
public:
    // Title "Pixloom Image: WxH", client width x height, at topLeft (frame included).
    DisplayWindow(int width, int height, QPoint topLeft, QWidget* owner);

    IndexedView& View() { return view_; }
    // Repaints the rows drawn since the last call.
    void RepaintDirty();

Q_SIGNALS:
    void Moved(QPoint topLeft);
    void KeyPressed(int key, bool down);

public:
    // Set by the owner: called as the window closes, before its view goes.
    std::function<void()> closing;

protected:
    void paintEvent(QPaintEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    IndexedView view_;
};

// The code the engine knows a key by: Tab, Shift, Escape, Space, F1, letters as their
// upper-case ASCII codes; 0 for keys it has no use for.
int KeyCode(int qtKey);

}  // namespace pixloom::shell
