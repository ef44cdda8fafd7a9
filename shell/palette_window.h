// "Custom Palette": the palette editor, a tool window owned by the main window.
//
// Usage (the main window):
//   palette_ = new PaletteWindow(program, this, [this] { /* repaint display + preview */ });
//   Host::OpenPaletteEditor (menu 899, Alt+P, button 1053) -> palette_->Open();
//   Host::PaletteChanged, each cycling frame, the palette commands -> palette_->PaletteChanged();
//   cycling starts / ends          -> palette_->SetCyclingActive(true / false);
// The window is made once and kept: closing it (Okay, Cancel, Esc, the title bar) only
// hides it, so the slider values and the last position survive until it is opened again.
// Every edit made here goes through the engine (palette/palette_editor.h), whose
// BuildPalette / RefreshSystemPalette also notify Host::PaletteChanged; the callback is
// called after each such edit as well, once the swatches are repainted.
//
// Geometry: 640 x (16v + 122) client pixels, v being half the line height of the
// window's font in pixels (PaletteLayoutUnit), the controls placed in multiples of v.
// With the program's font (DejaVu Sans Condensed, 14 pixels) v is 8: 640 x 250; with
// Qt's default 9-point DejaVu Sans at 96 dpi, as in the window tests, v is 7: 640 x 234.
#pragma once
#include <QCursor>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "engine/host.h"
#include "program/palette_editor.h"

class QLineEdit;
class QPushButton;
class QScrollBar;

namespace pixloom {
struct Program;
}

namespace pixloom::shell {

// Half the font's height in pixels: the editor's layout unit v.
int PaletteLayoutUnit(const QFont& font);

// Command ids of the editor's buttons.
enum PaletteWindowCommand : int {
    kPaletteOkay = 1,
    kPaletteCancel = 2,
    kPaletteCopy = 1001,
    kPaletteSwap = 1002,
    kPaletteSpread = 1003,
    kPaletteContrastUp = 2000,
    kPaletteContrastDown = 2001,
    kPaletteReverse = 2002,
    kPaletteInvert = 2003,
    kPaletteLoad = 2010,
    kPaletteSave = 2011,
};

class PaletteWindow : public QWidget {
    Q_OBJECT
public:
    using FileDialog = std::function<std::optional<std::string>(QWidget*, const FileQuestion&)>;

    PaletteWindow(Program& program, QWidget* owner, std::function<void()> paletteChanged = {});
    ~PaletteWindow() override;

    // Shows the editor at its last position (the Custom palette and its check mark are
    // set as it opens); when it is already open, only raises it.
    void Open();
    // Repaints the swatches after a change made elsewhere.
    void PaletteChanged();
    // While cycling (or a generation) runs the editor takes no input; it can still be
    // closed from its title bar.
    void SetCyclingActive(bool active);

    // Carries out a button's command, as a click on it does.
    void Command(int command);

    int LayoutUnit() const { return v_; }
    const PaletteEditorState& Editor() const { return editor_; }
    // The file dialogs used by Load Palette and Save Palette (AskOpenFile and
    // AskSaveFile of shell/dialogs.h unless replaced, as tests do).
    void SetFileDialogs(FileDialog open, FileDialog save);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Busy() const;
    QPushButton* AddButton(const char* text, int command, int x, int y, int width);
    void BuildControls();
    void SliderAction(int component, int action);
    void ShowSliders();
    void ShowArmed();
    void Changed();
    void LoadPalette();
    void SavePalette();

    Program& p_;
    std::function<void()> paletteChanged_;
    FileDialog askOpen_, askSave_;
    PaletteEditorState editor_;
    int v_ = 8;
    QPoint lastPosition_{0, 0};
    bool cycling_ = false;
    std::array<QLineEdit*, 3> edits_{};
    std::array<QScrollBar*, 3> sliders_{};
    QCursor pickCursor_;
};

}  // namespace pixloom::shell
