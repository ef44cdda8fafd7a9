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

namespace pixloom {
namespace {

constexpr size_t kSizeTextLimit = 19;  // characters read back from each size field

// The commands that stand alone (the ranges are tested apart).
constexpr int kSingleCommands[] = {
    kCmdLoadImage,
    kCmdSaveImage,
    kCmdLoadParameters,
    kCmdSaveParameters,
    kCmdExit,
    kCmdImageAttributes,
    kCmdView,
    kCmdGenerate,
    kCmdUndo,
    kCmdRunScript,
    kCmdEditScript,
    kCmdReversePalette,
    kCmdInvertPalette,
    kCmdLoadPalette,
    kCmdSavePalette,
    kCmdEditPalette,
    kCmdHelpIndex,
    kCmdRealtimePlot,
    kCmdAbout,
    kCmdPreview,
    kCmdPreviewLarger,
    kCmdPreviewSmaller,
    kCmdFractalize,
    kCmdSeedUp,
    kCmdSeedDown,
    kCmdGenerateButton,
    kCmdDisplay,
    kCmdUndoButton,
    kCmdLoadParamsButton,
    kCmdSaveParamsButton,
    kCmdEditPaletteButton,
    kCmdSaveCycle,
};

bool IsCommand(int id) {
    if (id >= kCmdGray && id <= kCmdCustom) return true;
    if (id >= kCmdWaveFirst && id <= kCmdWaveLast) return true;
    if (id >= kCmdPlotFirst && id <= kCmdPlotLast) return true;
    if (id >= kCmdModuleFirst && id <= kCmdModuleLast) return true;
    return std::find(std::begin(kSingleCommands), std::end(kSingleCommands), id) != std::end(kSingleCommands);
}

bool Busy(const Program& p) {
    return p.settings.Generating || p.palette.CyclingActive || p.script.ScriptRunning;
}

// A file question answered: the remembered path takes the answer. False when cancelled.
bool Answered(const std::optional<std::string>& answer, std::string& remembered) {
    if (!answer) return false;
    remembered = *answer;
    return true;
}

void LoadImageCommand(Program& p) {
    const FileQuestion q{
        "Load Image", {"Bitmaps        *.BMP", "PNG files"}, {"*.BMP", "*.PNG"}, p.ImagePath};
    if (Answered(p.host.AskOpenFile(q), p.ImagePath)) LoadImageFile(p, p.ImagePath);
}

bool EndsWithNoCase(const std::string& text, std::string_view end) {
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
    SaveImageFile(p, EndsWithNoCase(p.ImagePath, ".PNG") ? ImageFormat::Png : ImageFormat::Bmp);
}

// The colours cycling over the current image, as an animated GIF of a number of frames
// asked for, 4 hundredths of a second each. The dialog opens in the images' folder.
void SaveCycleCommand(Program& p) {
    constexpr int kDefaultFrames = 120, kDelay = 4;
    const size_t slash = p.ImagePath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : p.ImagePath.substr(0, slash + 1);
    const FileQuestion q{"Save Colour Cycle", {"GIF files"}, {"*.GIF"}, folder};
    const std::optional<std::string> path = p.host.AskSaveFile(q);
    if (!path) return;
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
    g.ImageWidth = static_cast<int16_t>(((width + 3) / 4) * 4);
    g.ImageHeight = static_cast<int16_t>(height);
    AllocateImage(p, g.ImageWidth, g.ImageHeight);
    p.host.PicturesChanged();
}

// Shows the display window with the image in it, then the focus goes back.
void ViewCommand(Program& p) {
    {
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
    if (p.images.undo.valid) Undo(p);
}

// Noize: the wave type is set first and stays when the seed question is cancelled.
void NoizeCommand(Program& p) {
    ChooseWaveType(p, Setting(WaveKind::Noize));
    const std::optional<int> seed = p.host.AskNumber("Noise Wave Seed", "Value", p.settings.NoiseWaveSeed);
    if (seed) p.settings.NoiseWaveSeed = static_cast<int16_t>(*seed);
}

// Only Cross Waves and Matrix 3 have buttons of their own.
void ModuleButton(Program& p, int id) {
    const int n = p.settings.CurrentFunction;
    if (n != kCrossWaves && n != kMatrix3) return;
    if (FunctionModule* m = p.Current()) m->ModuleCommand(p, id);
}

void Carry(Program& p, int id) {
    if (id == kCmdNoize) return NoizeCommand(p);
    if (id >= kCmdWaveFirst && id <= kCmdWaveLast)
        return ChooseWaveType(p, static_cast<int16_t>(id - kCmdWaveFirst));
    if (id >= kCmdPlotFirst && id <= kCmdPlotLast)
        return ChoosePlotMode(p, static_cast<int16_t>(id - kCmdPlotFirst));
    if (id >= kCmdModuleFirst && id <= kCmdModuleLast) return ModuleButton(p, id);
    if (PaletteCommand(p, id)) return;
    switch (id) {
    case kCmdLoadImage: LoadImageCommand(p); break;
    case kCmdSaveImage: SaveImageCommand(p); break;
    case kCmdSaveCycle: SaveCycleCommand(p); break;
    case kCmdLoadParameters:
    case kCmdLoadParamsButton: LoadParameters(p, p.settings.CurrentFunction); break;
    case kCmdSaveParameters:
    case kCmdSaveParamsButton: SaveParameters(p, p.settings.CurrentFunction); break;
    case kCmdRunScript: RunScriptCommand(p); break;
    case kCmdEditScript: p.host.EditScript(p.ScriptPath); break;
    case kCmdExit: p.host.RequestClose(); break;
    case kCmdUndo:
    case kCmdUndoButton: UndoCommand(p); break;
    case kCmdImageAttributes: ImageAttributesCommand(p); break;
    case kCmdView:
    case kCmdDisplay: ViewCommand(p); break;
    case kCmdGenerate:
    case kCmdGenerateButton: GenerateRequest(p); break;
    case kCmdEditPalette:
    case kCmdEditPaletteButton: p.host.OpenPaletteEditor(); break;
    case kCmdRealtimePlot:
        p.settings.RealtimePlot = !p.settings.RealtimePlot;
        UpdateCheckMarks(p);
        break;
    case kCmdHelpIndex: p.host.ShowHelp(); break;
    case kCmdAbout: p.host.ShowAbout(); break;
    case kCmdPreview: PreviewRequest(p); break;
    case kCmdPreviewLarger: ResizePreview(p, 4); break;
    case kCmdPreviewSmaller: ResizePreview(p, -4); break;
    default: break;
    }
}

}  // namespace

bool RunCommand(Program& p, int id) {
    if (!CommandEnabled(p, id)) return false;
    Carry(p, id);
    return true;
}

bool CommandEnabled(const Program& p, int id) { return IsCommand(id) && !Busy(p); }

bool CommandChecked(const Program& p, int id) { return CheckMarked(p.settings, id); }

bool SelectFunctionRow(Program& p, int row) {
    if (Busy(p) || row < 0 || row >= kFunctionRows) return false;
    SwitchFunction(p, row + 1);
    return true;
}

bool KeyDown(Program& p, int key) {
    if (p.settings.Generating) {
        if (key != InputEvent::Escape && key != InputEvent::Space) return false;
        p.settings.AbortRequested = true;
        return true;
    }
    if (p.palette.CyclingActive) {
        if (key != InputEvent::Tab && key != InputEvent::Escape && key != InputEvent::Space) return false;
        StopCycling(p);
        return true;
    }
    if (p.script.ScriptRunning) return false;  // its keys go to the abort check
    switch (key) {
    case InputEvent::Tab:
        if (StartCycling(p, p.palette.PointerX, p.palette.ShiftHeld) && !p.host.StartCycleTimer())
            CyclePalette(p);
        return true;
    case InputEvent::Shift: p.palette.ShiftHeld = true; return true;
    case InputEvent::Escape: p.host.CloseDisplay(); return true;
    case 'U': UndoCommand(p); return true;
    case InputEvent::F1: p.host.ShowHelp(); return true;
    default: return false;
    }
}

void KeyUp(Program& p, int key) {
    if (key == InputEvent::Shift) p.palette.ShiftHeld = false;
}

void PointerMoved(Program& p, int x) {
    p.palette.PointerX = x;
    p.palette.CyclingDelay = static_cast<int16_t>(x);
}

void ActivationChanged(Program& p) { p.palette.ShiftHeld = false; }

void ChooseWaveType(Program& p, int16_t type) {
    p.settings.WaveType = type;
    UpdateCheckMarks(p);
}

void ChoosePlotMode(Program& p, int16_t mode) {
    p.settings.PlotMode = mode;
    UpdateCheckMarks(p);
}

}  // namespace pixloom
