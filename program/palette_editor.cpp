/*
 * Edits single palette entries, spans between two entries and the contrast of the whole table. A
 * click on a swatch selects it and loads its colour into the sliders; an armed operation then
 * waits for a click on a second swatch, with the selected one as its source. PaletteEditorState
 * carries the selection, the pending operation and the slider values between these calls.
 */
#include "program/palette_editor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "program/check_marks.h"
#include "program/program.h"
#include "program/program_palette.h"

namespace pixloom {
namespace {

// Also turns away -1, which stands for no selection. Entry does no check of its own, so an index
// from outside passes through here first.
bool Holds(const Program& p, int index) { return index >= 0 && index < UsableEntries(p); }

PaletteEntry& Entry(Program& p, int index) { return p.palette.table[static_cast<size_t>(index)]; }

void SwapColours(PaletteEntry& a, PaletteEntry& b) {
    std::swap(a.red, b.red);
    std::swap(a.green, b.green);
    std::swap(a.blue, b.blue);
}

}  // namespace

// An S-curve about the middle, built from two mirrored power curves. A k above 1 drives values
// apart, one between 0 and 1 draws them together; k must be positive to keep 0 and 255 fixed. With
// k = 2, 64 becomes 32 and 192 becomes 223, the fraction being cut off.
uint8_t ContrastComponent(uint8_t c, double k) {
    const double x = c / 255.0;
    double y;
    if (x < 0.5) {
        y = std::pow(2.0 * x, k) / 2.0;
    } else {
        y = (1.0 - std::pow(2.0 - 2.0 * x, k)) / 2.0 + 0.5;
    }
    return static_cast<uint8_t>(static_cast<int>(y * 255.0));
}

// Works on the colours now in the table, so repeated calls add up.
void AdjustContrast(Program& p, double k) {
    const int n = UsableEntries(p);
    for (int i = 0; i < n; ++i) {
        PaletteEntry& e = Entry(p, i);
        e.red = ContrastComponent(e.red, k);
        e.green = ContrastComponent(e.green, k);
        e.blue = ContrastComponent(e.blue, k);
    }
    p.settings.PaletteType = Setting(PaletteKind::Custom);
    UpdateCheckMarks(p);
    RefreshSystemPalette(p);
}

void ApplyPaletteOp(Program& p, PaletteOp op, int source, int target) {
    if (op == PaletteOp::None || !Holds(p, source) || !Holds(p, target)) return;
    PaletteEntry& from = Entry(p, source);
    PaletteEntry& to = Entry(p, target);
    switch (op) {
    case PaletteOp::Copy:
        to.red = from.red;
        to.green = from.green;
        to.blue = from.blue;
        break;
    case PaletteOp::Swap: SwapColours(from, to); break;
    case PaletteOp::Spread: {
        const int lo = std::min(source, target), hi = std::max(source, target);
        // The end colours are copied out before FillRamp is given the table to write. Ordering the
        // ends lets the spread run from either side.
        const PaletteEntry a = Entry(p, lo), b = Entry(p, hi);
        FillRamp(p.palette, a.red, b.red, a.green, b.green, a.blue, b.blue, static_cast<int16_t>(lo),
                 static_cast<int16_t>(hi));
        break;
    }
    case PaletteOp::None: break;
    }
}

SwatchCorner SwatchPosition(int index) {
    return {kSwatchPitch * (index % kSwatchesPerRow) + kGridLeft,
            kSwatchPitch * (index / kSwatchesPerRow) + kGridTop};
}

// The inverse of SwatchPosition, counting whole pitches, so a gap after a swatch belongs to that
// swatch. The index may lie past the usable entries; ClickSwatch checks that.
int SwatchIndexAt(int x, int y) {
    if (x < kGridLeft || x >= kGridRight || y < kGridTop || y >= kGridBottom) return -1;
    const int column = (x - kGridLeft) / kSwatchPitch, row = (y - kGridTop) / kSwatchPitch;
    return kSwatchesPerRow * row + column;
}

void BeginPaletteEditing(Program& p, PaletteEditorState& editor) {
    p.settings.PaletteType = Setting(PaletteKind::Custom);
    UpdateCheckMarks(p);
    editor.SelectedEntry = -1;
    editor.PendingPaletteOp = PaletteOp::None;
}

bool ArmPaletteOp(PaletteEditorState& editor, PaletteOp op) {
    // The selected entry will be the source, so nothing can be armed without one.
    if (editor.SelectedEntry < 0) return false;
    editor.PendingPaletteOp = op;
    return true;
}

SwatchClick ClickSwatch(Program& p, PaletteEditorState& editor, int index) {
    if (!Holds(p, index)) return SwatchClick::Ignored;
    const PaletteOp op = editor.PendingPaletteOp;
    SwatchClick result = SwatchClick::Selected;
    // Clicking the selected swatch again applies nothing and merely drops the pending operation.
    if (index != editor.SelectedEntry && editor.SelectedEntry >= 0 && op != PaletteOp::None) {
        ApplyPaletteOp(p, op, editor.SelectedEntry, index);
        BuildPalette(p);
        result = SwatchClick::Applied;
    }
    editor.PendingPaletteOp = PaletteOp::None;
    editor.SelectedEntry = index;
    // Read after the operation, so that after a Copy from 3 to 7 the sliders show the colour 7 has
    // just received.
    const PaletteEntry e = Entry(p, index);
    editor.SliderRGB = {e.red, e.green, e.blue};
    return result;
}

bool MoveSlider(Program& p, PaletteEditorState& editor, int component, SliderEvent event, int thumb) {
    if (component < 0 || component > 2) return false;
    int& s = editor.SliderRGB[static_cast<size_t>(component)];
    switch (event) {
    case SliderEvent::LineLeft: s -= 1; break;
    case SliderEvent::LineRight: s += 1; break;
    case SliderEvent::PageLeft: s -= 16; break;
    case SliderEvent::PageRight: s += 16; break;
    case SliderEvent::Thumb: s = thumb; break;
    case SliderEvent::LeftEnd: s = 0; break;
    case SliderEvent::RightEnd: s = 255; break;
    }
    // A page right from 250 gives 266, held to 255. The slider keeps its new place even when no
    // entry is selected and false is returned.
    s = std::clamp(s, 0, 255);
    if (!Holds(p, editor.SelectedEntry)) return false;
    PaletteEntry& e = Entry(p, editor.SelectedEntry);
    e.red = static_cast<uint8_t>(editor.SliderRGB[0]);
    e.green = static_cast<uint8_t>(editor.SliderRGB[1]);
    e.blue = static_cast<uint8_t>(editor.SliderRGB[2]);
    BuildPalette(p);
    return true;
}

}  // namespace pixloom
