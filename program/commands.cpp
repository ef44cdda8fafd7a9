/*
 * Turns command ids, function list rows, key presses and pointer moves into actions on the
 * Program. A constant table ties each id, or range of ids, to its name, its menu text, the test
 * for its check mark and the step that carries it out. FindCommand is the lookup behind the text,
 * enabled, checked and run queries, so a new table row is picked up by them together. Keys take a
 * separate path: KeyDown decides by what is under way, first a generation, then colour cycling,
 * then a script, and handles its ordinary keys when none of these is active. The steps keep their
 * results in the Program's settings, palette state and remembered paths.
 */
#include "program/commands.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>
#include <string>

#include "base/number_text.h"
#include "program/image_buffers.h"
#include "program/check_marks.h"
#include "engine/function_list.h"
#include "program/generation.h"
#include "program/program.h"
#include "program/bmp_file.h"
#include "program/cycle_gif.h"
#include "program/cycling.h"
#include "program/palette_commands.h"
#include "program/parameter_sets.h"
#include "program/script.h"
#include "waves/wave_shape.h"
#include "engine/plot_pixel.h"

namespace pixloom {
namespace {

constexpr size_t kSizeTextLimit = 19;  // characters read back from each size field

// A file question answered: the remembered path takes the answer. False when cancelled.
bool Answered(const std::optional<std::string>& answer, std::string& remembered) {
    // A cancelled question leaves the remembered path untouched. An answer is stored before the
    // caller acts on it, so the path stays remembered even when the load or save that follows
    // fails.
    if (!answer) return false;
    remembered = *answer;
    return true;
}

void LoadImageCommand(Program& p) {
    const FileQuestion q{
        "Load Image", {"Bitmaps        *.BMP", "PNG files"}, {"*.BMP", "*.PNG"}, p.ImagePath};
    if (Answered(p.host.AskOpenFile(q), p.ImagePath)) LoadImageFile(p, p.ImagePath);
}

// The ending must be given in upper case, since the characters of text alone are raised before
// comparing: "sky.Png" matches ".PNG", but nothing would match ".png".
bool EndsWithNoCase(const std::string& text, std::string_view end) {
    // Without this test a text shorter than the ending would put the start of the comparison
    // before the beginning of the string.
    if (text.size() < end.size()) return false;
    return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char e, char c) { return e == std::toupper(static_cast<unsigned char>(c)); });
}

// A name ending in .png (the window's "PNG files" filter sees to it) is written as PNG,
// any other as a bitmap.
void SaveImageCommand(Program& p) {
    const FileQuestion q{"Save Image",
                         {"Bitmaps        *.BMP", "PCX files", "PNG files"},
                         {"*.BMP", "*.PCX", "*.PNG"},
                         p.ImagePath};
    if (!Answered(p.host.AskSaveFile(q), p.ImagePath)) return;
    // The scale is left at its default of 1, so p.imageScale, which the one-argument overload
    // uses, has no effect here. SaveImageFile also replaces p.ImagePath with the name it writes.
    SaveImageFile(p, EndsWithNoCase(p.ImagePath, ".PNG") ? ImageFormat::Png : ImageFormat::Bmp);
}

// The colours cycling over the current image, as an animated GIF of a number of frames
// asked for, 4 hundredths of a second each. The dialog opens in the images' folder.
void SaveCycleCommand(Program& p) {
    constexpr int kDefaultFrames = 120, kDelay = 4;
    // The cut keeps the slash: "art/sky.bmp" gives "art/", and a path without a slash gives an
    // empty folder. The answer goes into a local path, so p.ImagePath still names the image
    // afterwards.
    const size_t slash = p.ImagePath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : p.ImagePath.substr(0, slash + 1);
    const FileQuestion q{"Save Colour Cycle", {"GIF files"}, {"*.GIF"}, folder};
    const std::optional<std::string> path = p.host.AskSaveFile(q);
    if (!path) return;
    // Both questions come before any writing, so cancelling either one leaves no file behind.
    const std::optional<int> frames = p.host.AskNumber("Cycle Frames", "Value", kDefaultFrames);
    if (!frames) return;
    SaveCycleGif(p, *path, *frames, kDelay);
}

void RunScriptCommand(Program& p) {
    const FileQuestion q{"Load Script", {"Pixloom Scripts"}, {"*.pxs"}, p.ScriptPath};
    if (!Answered(p.host.AskOpenFile(q), p.ScriptPath)) return;
    if (RunScript(p, p.ScriptPath)) ShowIgnoredLines(p);
}

// The width is raised to a multiple of 4; AllocateImage then applies the minimum size.
void ImageAttributesCommand(Program& p) {
    GlobalSettings& g = p.settings;
    const std::optional<SizeTexts> texts = p.host.AskImageSize(g.ImageWidth, g.ImageHeight);
    if (!texts) return;
    const int width = ParseInt16(std::string_view(texts->width).substr(0, kSizeTextLimit));
    const int height = ParseInt16(std::string_view(texts->height).substr(0, kSizeTextLimit));
    // Rounds up: 101 becomes 104, while 100 stays 100. A width that is a multiple of 4 needs no
    // filler bytes in the rows of an 8-bit BMP file.
    g.ImageWidth = static_cast<int16_t>(((width + 3) / 4) * 4);
    g.ImageHeight = static_cast<int16_t>(height);
    AllocateImage(p, g.ImageWidth, g.ImageHeight);
    p.host.PicturesChanged();
}

// Shows the display window with the image in it, then the focus goes back.
void ViewCommand(Program& p) {
    {
        // The inner block ends the busy cursor's life before the focus moves back to the main
        // window.
        BusyCursor busy(p.host);
        p.host.OpenDisplay();
        p.host.ShowDisplay();
    }
    p.host.FocusMainWindow();
}

// Four pixels more or less each way, within 2 x 2 and 16 x 16 layout units; the
// preview is allocated anew (blank) even when its size stays.
void ResizePreview(Program& p, int step) {
    GlobalSettings& g = p.settings;
    const int X = p.panel.unitX, Y = p.panel.unitY;
    int width = g.PreviewWidth + step, height = g.PreviewHeight + step;
    // Just the bound that lies in the direction of the step is applied, to width and height
    // separately. With unitX at 8 the upper bound is 128: a width of 126 grows to 128 rather than
    // 130, and the next step down gives 124, not 126 again.
    if (step > 0) {
        width = std::min(width, 16 * X);
        height = std::min(height, 16 * Y);
    } else {
        width = std::max(width, 2 * X);
        height = std::max(height, 2 * Y);
    }
    g.PreviewWidth = static_cast<int16_t>(width);
    g.PreviewHeight = static_cast<int16_t>(height);
    AllocatePreview(p, width, height);
    p.host.ShowPreview();
}

void UndoCommand(Program& p) {
    // The menu, the panel button and the U key all end here, so this one test covers an undo
    // request when there is nothing to restore.
    if (p.images.undo.valid) Undo(p);
}

// Noize: the wave type is set first and stays when the seed question is cancelled.
void NoizeCommand(Program& p) {
    ChooseWaveType(p, Setting(WaveKind::Noize));
    // The present seed is offered as the default, and a cancelled question leaves it as it is.
    const std::optional<int> seed = p.host.AskNumber("Noise Wave Seed", "Value", p.settings.NoiseWaveSeed);
    if (seed) p.settings.NoiseWaveSeed = static_cast<int16_t>(*seed);
}

// A button of the parameter panel reaches the current module when its table has it.
void ModuleButton(Program& p, int id) {
    // With no current module, or one without this button, nothing happens, though RunCommand still
    // returns true.
    if (FunctionModule* m = p.Current(); m && m->HasButton(id)) m->ModuleCommand(p, id);
}

void RealtimePlotCommand(Program& p) {
    // The setting has to change before the window is told, because CheckMarked works out the mark
    // from the settings.
    p.settings.RealtimePlot = !p.settings.RealtimePlot;
    UpdateCheckMarks(p);
}

using R = CommandRow;
using Run = void (*)(Program&, int);
// Each command's own step, for a row of the table (most take no id).
template <void (*F)(Program&)>
constexpr Run Do = [](Program& p, int) { F(p); };
// The palette rows share this step and pass their id on, since the id is all that tells
// PaletteCommand which of them was chosen.
constexpr Run kPalette = [](Program& p, int id) { PaletteCommand(p, id); };

// Every command, in id order: what it shows, what checks it and what it does.
constexpr CommandRow kCommands[] = {
    {kCmdLoadImage, kCmdLoadImage, "LoadImage", "&Load Image...", {}, nullptr, Do<LoadImageCommand>},
    {kCmdSaveImage, kCmdSaveImage, "SaveImage", "&Save Image...", {}, nullptr, Do<SaveImageCommand>},
    {kCmdLoadParameters,
     kCmdLoadParameters,
     "LoadParameters",
     "&Load Parameters...",
     {},
     nullptr,
     [](Program& p, int) { LoadParameters(p, p.settings.CurrentFunction); }},
    {kCmdSaveParameters,
     kCmdSaveParameters,
     "SaveParameters",
     "Save &Parameters...",
     {},
     nullptr,
     [](Program& p, int) { SaveParameters(p, p.settings.CurrentFunction); }},
    {kCmdExit, kCmdExit, "Exit", "E&xit", {}, nullptr, [](Program& p, int) { p.host.RequestClose(); }},
    {kCmdImageAttributes,
     kCmdImageAttributes,
     "ImageAttributes",
     "&Attributes...",
     {},
     nullptr,
     Do<ImageAttributesCommand>},
    {kCmdView, kCmdView, "View", "&View", {}, nullptr, Do<ViewCommand>},
    {kCmdGenerate, kCmdGenerate, "Generate", "&Generate", {}, nullptr, Do<GenerateRequest>},
    {kCmdGray, kCmdCustom, "Palette", {}, kPaletteKindNames, CheckMarked, kPalette},
    {kCmdWaveFirst,
     kCmdWaveLast,
     "WaveType",
     {},
     kWaveKindNames,
     CheckMarked,
     [](Program& p, int id) {
         // Noize is taken out first because it also asks for a seed; the line below would set the
         // type without asking.
         if (id == kCmdNoize) return NoizeCommand(p);
         // The type is the offset from the first wave id, the reverse of the sum CheckMarked
         // compares with, so the mark lands on the item just chosen.
         ChooseWaveType(p, static_cast<int16_t>(id - kCmdWaveFirst));
     }},
    {kCmdUndo, kCmdUndo, "Undo", "&Undo", {}, nullptr, Do<UndoCommand>},
    {kCmdRunScript, kCmdRunScript, "RunScript", "Run Script...", {}, nullptr, Do<RunScriptCommand>},
    {kCmdEditScript,
     kCmdEditScript,
     "EditScript",
     "Edit Script...",
     {},
     nullptr,
     [](Program& p, int) { p.host.EditScript(p.ScriptPath); }},
    {kCmdPlotFirst,
     kCmdPlotLast,
     "PlotMode",
     {},
     kPlotKindNames,
     CheckMarked,
     [](Program& p, int id) { ChoosePlotMode(p, static_cast<int16_t>(id - kCmdPlotFirst)); }},
    {kCmdReversePalette, kCmdReversePalette, "ReversePalette", "Reverse", {}, nullptr, kPalette},
    {kCmdInvertPalette, kCmdInvertPalette, "InvertPalette", "Invert", {}, nullptr, kPalette},
    {kCmdLoadPalette, kCmdLoadPalette, "LoadPalette", "Load...", {}, nullptr, kPalette},
    {kCmdSavePalette, kCmdSavePalette, "SavePalette", "Save...", {}, nullptr, kPalette},
    {kCmdEditPalette,
     kCmdEditPalette,
     "EditPalette",
     "Edit",
     {},
     nullptr,
     [](Program& p, int) { p.host.OpenPaletteEditor(); }},
    {kCmdHelpIndex,
     kCmdHelpIndex,
     "HelpIndex",
     "&Index...\tF1",
     {},
     nullptr,
     [](Program& p, int) { p.host.ShowHelp(); }},
    {kCmdRealtimePlot,
     kCmdRealtimePlot,
     "RealtimePlot",
     "Realtime Plot",
     {},
     CheckMarked,
     Do<RealtimePlotCommand>},
    {kCmdAbout, kCmdAbout, "About", "&About...", {}, nullptr, [](Program& p, int) { p.host.ShowAbout(); }},
    {kCmdPreview, kCmdPreview, "Preview", "Pre&view", {}, nullptr, Do<PreviewRequest>},
    {kCmdPreviewLarger,
     kCmdPreviewLarger,
     "PreviewLarger",
     "+",
     {},
     nullptr,
     [](Program& p, int) { ResizePreview(p, 4); }},
    {kCmdPreviewSmaller,
     kCmdPreviewSmaller,
     "PreviewSmaller",
     "-",
     {},
     nullptr,
     [](Program& p, int) { ResizePreview(p, -4); }},
    {kCmdFractalize, kCmdFractalize, "Fractalize", "Fractalize Palette", {}, nullptr, kPalette},
    {kCmdSeedUp, kCmdSeedUp, "SeedUp", "+", {}, nullptr, kPalette},
    {kCmdSeedDown, kCmdSeedDown, "SeedDown", "-", {}, nullptr, kPalette},
    {kCmdGenerateButton, kCmdGenerateButton, "GenerateButton", "&Generate", {}, nullptr, Do<GenerateRequest>},
    {kCmdDisplay, kCmdDisplay, "Display", "&Display", {}, nullptr, Do<ViewCommand>},
    {kCmdUndoButton, kCmdUndoButton, "UndoButton", "&Undo", {}, nullptr, Do<UndoCommand>},
    {kCmdLoadParamsButton,
     kCmdLoadParamsButton,
     "LoadParamsButton",
     "&Load Params",
     {},
     nullptr,
     [](Program& p, int) { LoadParameters(p, p.settings.CurrentFunction); }},
    {kCmdSaveParamsButton,
     kCmdSaveParamsButton,
     "SaveParamsButton",
     "&Save Params",
     {},
     nullptr,
     [](Program& p, int) { SaveParameters(p, p.settings.CurrentFunction); }},
    {kCmdEditPaletteButton,
     kCmdEditPaletteButton,
     "EditPaletteButton",
     "Edit &Palette",
     {},
     nullptr,
     [](Program& p, int) { p.host.OpenPaletteEditor(); }},
    {kCmdSaveCycle, kCmdSaveCycle, "SaveCycle", "Save Colour C&ycle...", {}, nullptr, Do<SaveCycleCommand>},
    {kCmdModuleFirst, kCmdModuleLast, "ModuleButton", {}, {}, nullptr, ModuleButton},
};

}  // namespace

std::span<const CommandRow> Commands() { return kCommands; }

// Both ends of a row's range belong to it, and the first matching row wins, so ranges should not
// overlap. The pointer leads into the constant table and stays valid for the whole run; an id in
// no row gives null.
const CommandRow* FindCommand(int id) {
    for (const CommandRow& c : kCommands)
        if (id >= c.first && id <= c.last) return &c;
    return nullptr;
}

std::string_view CommandText(int id) {
    const CommandRow* c = FindCommand(id);
    if (!c) return {};
    // Palette id 303 in the row starting at 301 takes choice 2, "Cya&n". The index is not checked,
    // so a row with choices needs one for each id in its range.
    if (!c->choices.empty()) return c->choices[static_cast<size_t>(id - c->first)].menu;
    return c->text;
}

// True means that the step was run, not that it succeeded: a cancelled dialog or a failed save
// still gives true.
bool RunCommand(Program& p, int id) {
    if (!CommandEnabled(p, id)) return false;
    // The lookup cannot give null here, because CommandEnabled has already refused ids without a
    // row.
    FindCommand(id)->run(p, id);
    return true;
}

bool CommandEnabled(const Program& p, int id) { return FindCommand(id) != nullptr && !p.Busy(); }

bool CommandChecked(const Program& p, int id) {
    const CommandRow* c = FindCommand(id);
    // Rows without a test, such as those that merely open a dialog, count as unchecked, as do
    // unknown ids.
    return c && c->checked && c->checked(p.settings, id);
}

bool SelectFunctionRow(Program& p, int row) {
    if (p.Busy() || row < 0 || row >= kFunctionRows) return false;
    // Rows count from 0 and functions from 1, so row 0 selects function 1.
    SwitchFunction(p, row + 1);
    return true;
}

// Returns whether the key was used. The order of the tests matters: Escape aborts a generation or
// stops cycling before it can mean closing the display.
bool KeyDown(Program& p, int key) {
    if (p.settings.Generating) {
        if (key != InputEvent::Escape && key != InputEvent::Space) return false;
        // This just raises a flag; the drawing is not stopped from here.
        p.settings.AbortRequested = true;
        return true;
    }
    if (p.palette.CyclingActive) {
        // Shift is not recorded while colours cycle; the direction of a run is settled by the
        // ShiftHeld value handed to StartCycling.
        if (key != InputEvent::Tab && key != InputEvent::Escape && key != InputEvent::Space) return false;
        StopCycling(p);
        return true;
    }
    if (p.script.ScriptRunning) return false;  // its keys go to the abort check
    switch (key) {
    case InputEvent::Tab:
        // CyclePalette is called directly just when a run has begun but the host could not start
        // its timer. Tab counts as used even if no run begins.
        if (StartCycling(p, p.palette.PointerX, p.palette.ShiftHeld) && !p.host.StartCycleTimer())
            CyclePalette(p);
        return true;
    case InputEvent::Shift: p.palette.ShiftHeld = true; return true;
    case InputEvent::Escape: p.host.CloseDisplay(); return true;
    // This bypasses RunCommand and its Busy test; the returns above keep it from running during a
    // generation, cycling or a script.
    case 'U': UndoCommand(p); return true;
    case InputEvent::F1: p.host.ShowHelp(); return true;
    default: return false;
    }
}

// Unlike KeyDown this ignores what is under way, so a Shift released during a generation or
// cycling is still noticed.
void KeyUp(Program& p, int key) {
    if (key == InputEvent::Shift) p.palette.ShiftHeld = false;
}

// The position is stored whether or not colours are cycling: PointerX is what the next Tab hands
// to StartCycling, and the same x becomes the cycling delay.
void PointerMoved(Program& p, int x) {
    p.palette.PointerX = x;
    p.palette.CyclingDelay = static_cast<int16_t>(x);
}

// A Shift released while another window has the focus may not be reported here. Forgetting it at
// each change keeps a later Tab from starting a reversed run by mistake.
void ActivationChanged(Program& p) { p.palette.ShiftHeld = false; }

// Stores the type without a range check, so callers must pass a valid one.
void ChooseWaveType(Program& p, int16_t type) {
    p.settings.WaveType = type;
    UpdateCheckMarks(p);
}

void ChoosePlotMode(Program& p, int16_t mode) {
    p.settings.PlotMode = mode;
    UpdateCheckMarks(p);
}

}  // namespace pixloom
