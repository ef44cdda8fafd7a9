// The custom palette editor's rules, without its window: the contrast curve, the
// selection, the armed Copy / Swap / Spread, and the three colour sliders. The window
// (shell/palette_window.h) turns clicks and scroll bar events into these calls and
// repaints; everything here changes only the Program and the editor's state.
#pragma once
#include <array>
#include <cstdint>

namespace pixloom {

struct Program;

// The factors of "Contr. +" and "Contr. -".
constexpr double kContrastUp = 1.1;
constexpr double kContrastDown = 0.909090909;

// One colour value through the S-shaped contrast curve around the middle grey:
// x = c / 255; y = (2x)^k / 2 below 0.5, else (1 - (2 - 2x)^k) / 2 + 0.5; trunc(255y).
uint8_t ContrastComponent(uint8_t c, double k);
// Every colour value of every entry through the curve (flags stay); then the Custom
// palette, the check marks and the table handed to the views.
void AdjustContrast(Program& p, double k);

enum class PaletteOp { None, Copy, Swap, Spread };

// Copy: the target takes the source's colour. Swap: the two exchange colours. Spread:
// a ramp from the lower entry's colour toward the higher's over lower .. higher - 1
// (the higher entry keeps its colour; the written entries get flags 1). Indices the
// table does not hold are left alone.
void ApplyPaletteOp(Program& p, PaletteOp op, int source, int target);

// The swatch grid: entry i at column i % 29, row i / 29; a swatch is 14 pixels square
// with its top-left corner at (14 column + 10, 14 row + 10).
constexpr int kSwatchesPerRow = 29;
constexpr int kSwatchPitch = 14;
constexpr int kGridLeft = 10;
constexpr int kGridTop = 10;
constexpr int kGridRight = 416;   // exclusive
constexpr int kGridBottom = 122;  // exclusive
struct SwatchCorner {
    int x, y;
};
SwatchCorner SwatchPosition(int index);
// The grid position under (x, y), whether or not the palette has that entry; -1
// outside the grid.
int SwatchIndexAt(int x, int y);

// The scroll bar events of one colour slider.
enum class SliderEvent { LineLeft, LineRight, PageLeft, PageRight, Thumb, LeftEnd, RightEnd };

struct PaletteEditorState {
    int SelectedEntry = -1;  // -1: none
    PaletteOp PendingPaletteOp = PaletteOp::None;
    std::array<int, 3> SliderRGB{0, 0, 0};  // red, green, blue; kept while closed
};

// Opening the editor: the Custom palette and its check mark; no selection, nothing
// armed. The sliders keep their values.
void BeginPaletteEditing(Program& p, PaletteEditorState& editor);

// Copy, Swap or Spread pressed: armed only when an entry is selected. True when armed.
bool ArmPaletteOp(PaletteEditorState& editor, PaletteOp op);

// A left click on grid position index. A position the palette does not hold changes
// nothing (Ignored). Otherwise the armed operation (if any, and if another entry was
// selected) runs from the old selection to index and BuildPalette follows (Applied);
// then nothing is armed, index is selected and the sliders take its colour.
enum class SwatchClick { Ignored, Selected, Applied };
SwatchClick ClickSwatch(Program& p, PaletteEditorState& editor, int index);

// One event of the slider for component 0 (red), 1 (green) or 2 (blue); thumb is the
// thumb's position for SliderEvent::Thumb. The value is limited to 0 .. 255; with an
// entry selected, the entry takes all three slider values and BuildPalette follows.
// True when the table was written.
bool MoveSlider(Program& p, PaletteEditorState& editor, int component, SliderEvent event, int thumb = 0);

}  // namespace pixloom
