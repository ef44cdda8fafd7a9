// The main window: the function list, the parameter panel inside its raised frame,
// the preview in its own frame, the row of buttons and the menu bar. It maps every
// menu item, button, accelerator and key to the engine's commands; the engine does
// the rest and tells the window what changed through the Host.
#pragma once
#include <QMainWindow>
#include <QPointer>
#include <map>
#include <memory>
#include <string>

#include "shell/indexed_view.h"
#include "shell/layout_units.h"

class QAction;
class QTimer;

namespace pixloom {
struct Program;
}

namespace pixloom::shell {

class DisplayWindow;
class FunctionListView;
class MainWindow;
class MyButton;
class PaletteWindow;
class PanelWidgets;
class QtHost;

// The client area: what the window paints itself (frames, preview, labels) and where
// its keys and pointer moves arrive.
class MainCanvas : public QWidget {
    Q_OBJECT
public:
    explicit MainCanvas(MainWindow& window);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    // Nothing shows where the focus is: the display window takes it and gives it back
    // at each generation without a repaint of the whole client area.
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    MainWindow& window_;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Creates the window as the program starts: menu, buffers, palette, controls.
    // clockSeconds seeds the shared random numbers.
    MainWindow(Program& program, QtHost& host, const LayoutUnits& units, unsigned clockSeconds);
    ~MainWindow() override;

    Program& P() { return p_; }
    QtHost& Host() { return host_; }
    const LayoutUnits& Units() const { return units_; }

    // Posts the start-up request: the About box, then the "Last" function; then, when
    // script is not empty, runs that script as "Run Script..." would.
    void PostStartUp(const std::string& script = {});
    void StartUpRequest();

    // Carries out a command of a menu item, button or accelerator (now, or posted).
    void Command(int id);
    void PostCommand(int id);
    // A key of the main window (or forwarded from the display window).
    void Key(int code, bool down);
    // A close of the window was asked for (it closes once the work under way has
    // stopped) or has been carried out: every command, key, list choice and posted
    // request is refused from then on, however long it waited in the queue.
    bool ShuttingDown() const;

    // Controls, by their ids and texts.
    FunctionListView* List() const { return list_; }
    MyButton* Button(int id) const;
    QAction* Action(int id) const;
    PanelWidgets& Panel() const { return *panel_; }
    MainCanvas* Canvas() const { return canvas_; }
    DisplayWindow* Display() const;
    PaletteWindow* Palette() const;

    // Where the preview lies in the client area, and its frame.
    QRect PreviewRect() const;
    QRect PreviewFrame() const;
    QRect PanelFrame() const;

    // What the Host passes on.
    void UpdateCheckMarks();
    void PaletteChanged();
    void RefreshViews();
    void SelectRow(int row);
    void PicturesChanged();
    IndexedView& PreviewView();
    void ShowPreview();
    DisplayWindow* OpenDisplay();
    void ShowDisplay();
    void CloseDisplay();
    void FocusSelf();
    void OpenPaletteEditor();
    void CycleFrameShown();
    // Colour cycling on a timer: a frame per tick, the screen's frame time plus
    // CyclingDelay units between frames.
    void StartCycleTimer();
    static constexpr int kCycleUnitMicroseconds = 500;  // one delay unit
    int CyclePeriodMs() const;
    void GenerationStarted();
    void RepaintDirty();
    // Called when the work that made the window busy is over.
    void WorkEnded();

    void PaintClient(QPainter& painter, const QRect& clip);

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void CreateControls();
    void CycleTick();
    MyButton* AddButton(const char* text, int id, int x, int y, int w, int h);

    Program& p_;
    QtHost& host_;
    LayoutUnits units_;
    MainCanvas* canvas_ = nullptr;
    FunctionListView* list_ = nullptr;
    std::map<int, MyButton*> buttons_;
    std::map<int, QAction*> actions_;
    std::unique_ptr<PanelWidgets> panel_;
    IndexedView preview_;
    QPointer<DisplayWindow> display_;
    QPoint displayTopLeft_;
    QPointer<PaletteWindow> palette_;
    bool editorLocked_ = false;  // the palette editor was told work runs
    QTimer* cycleTimer_ = nullptr;
    bool shutDown_ = false;
};

}  // namespace pixloom::shell
