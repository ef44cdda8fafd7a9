#include "program/generation.h"

#include "program/check_marks.h"
#include "engine/function_list.h"
#include "engine/generation_surface.h"
#include "program/program.h"
#include "program/image_buffers.h"
#include "program/program_palette.h"
#include "base/profile.h"

namespace pixloom {
namespace {

FunctionModule* ModuleFor(Program& p, int n) { return IsFunction(n) ? p.Module(n) : nullptr; }

}  // namespace

void OpenFunction(Program& p, int n) {
    if (p.settings.Generating) return;
    Panel::Batch batch(p.panel);
    p.settings.CurrentFunction = static_cast<int16_t>(n);
    if (FunctionModule* m = ModuleFor(p, n)) m->BuildPanel(p);
    p.panel.Rebuilt();  // a header row shows its empty panel too
}

void CloseFunction(Program& p, int n) {
    if (p.settings.Generating) return;
    Panel::Batch batch(p.panel);
    if (FunctionModule* m = ModuleFor(p, n)) m->ClosePanel(p);
    p.panel.Clear();
}

void SaveLastSet(Program& p, int n) {
    FunctionModule* m = ModuleFor(p, n);
    if (m && m->Section()) m->SaveSet(p, "last");
}

void SwitchFunction(Program& p, int n) {
    if (p.settings.Generating) return;
    Panel::Batch batch(p.panel);
    SaveLastSet(p, p.settings.CurrentFunction);
    CloseFunction(p, p.settings.CurrentFunction);
    OpenFunction(p, n);
}

namespace {

// Generating on for the life of the object, with the Host told at both ends, whichever
// way the generation ends.
class Generating {
public:
    Generating(Program& p, GenerationSurface& screen, BufferId buffer, int width, int height) : p_(p) {
        p.settings.Generating = true;
        p.settings.AbortRequested = false;
        p.generationStopped = false;
        p.generationSurface = &screen;
        p.host.GenerationStarted(buffer, width, height);
    }
    ~Generating() {
        p_.settings.Generating = false;
        if (p_.generationStopped) p_.settings.AbortRequested = true;
        p_.generationSurface = nullptr;
        p_.host.GenerationEnded(p_.settings.AbortRequested);
    }
    Generating(const Generating&) = delete;
    Generating& operator=(const Generating&) = delete;

private:
    Program& p_;
};

}  // namespace

void RunGeneration(Program& p, Surface* surface, BufferId buffer, int x0, int y0, int width, int height) {
    if (p.settings.Generating) return;  // one at a time
    BusyCursor busy(p.host);
    BuildNoizeTable(p.noize, p.random, p.settings.NoiseWaveSeed);
    PixelBuffer& target = p.images.buffer(buffer);
    if (!p.host.KeepsUndo())
        DiscardUndo(p);
    else if (target.present)
        p.images.undo.valid = SnapshotForUndo(p, buffer, width, height);
    GenerationSurface screen(surface);
    Generating running(p, screen, buffer, width, height);
    if (FunctionModule* m = ModuleFor(p, p.settings.CurrentFunction)) {
        // A buffer whose size is not the one the settings name is not drawn into.
        uint8_t* bytes =
            target.present && target.width == width && target.height == height ? target.data() : nullptr;
        // A surface that shows nothing is stood in for by one of the engine's own, which
        // spares every pixel the stand-in's extra call and never touches the Host's.
        NullSurface quiet;
        Surface* drawOn = surface == nullptr     ? nullptr
                          : screen.ShowsPixels() ? static_cast<Surface*>(&screen)
                                                 : &quiet;
        m->Generate(p, drawOn, bytes, x0, y0, width, height);
    }
}

void ReportRows(Program& p, int first, int last, int done) { p.host.RowsPlotted(first, last, done); }

void SurfaceLost(Program& p, Surface* surface) {
    GenerationSurface* screen = p.generationSurface;
    if (screen && surface && screen->target() == surface) screen->Lose();
}

bool AbortCheck(Program& p) {
    GlobalSettings& g = p.settings;
    // Written only when it changes: the settings are read by every core while rows are
    // computed, and a write after each row would send the line from core to core.
    if (g.AbortRequested) g.AbortRequested = false;
    if (p.palette.CyclingActive) {
        const InputEvent e = p.host.TakeInput(AbortMode::Cycling);
        if (e.kind == InputEvent::Kind::KeyDown) {
            if (e.key == InputEvent::Tab) g.AbortRequested = true;
            // The main window, while cycling runs, stops it on Tab, Esc or Space.
            if (e.key == InputEvent::Tab || e.key == InputEvent::Escape || e.key == InputEvent::Space)
                p.palette.CyclingActive = false;
        } else if (e.kind == InputEvent::Kind::PointerMove) {
            p.palette.PointerX = e.x;
            p.palette.CyclingDelay = static_cast<int16_t>(e.x);
            p.host.PushBusyCursor();
            p.host.PopBusyCursor();
        }
    } else if (p.generationMode == AbortMode::Display) {
        const InputEvent e = p.host.TakeInput(AbortMode::Display);
        if (e.kind == InputEvent::Kind::KeyDown &&
            (e.key == InputEvent::Escape || e.key == InputEvent::Space))
            g.AbortRequested = true;
    } else {
        const InputEvent e = p.host.TakeInput(AbortMode::Preview);
        // Esc is the preview's own stop; the main window answers Space (and Esc) too
        // while a generation runs.
        if (e.kind == InputEvent::Kind::KeyDown &&
            (e.key == InputEvent::Escape || (g.Generating && e.key == InputEvent::Space)))
            g.AbortRequested = true;
    }
    if (g.AbortRequested && g.Generating) p.generationStopped = true;
    return g.AbortRequested;
}

void PreviewRequest(Program& p) {
    p.generationMode = AbortMode::Preview;
    // The preview surface takes the preview's own coordinates: where it stands is the
    // window's business.
    RunGeneration(p, p.host.PreviewSurface(), BufferId::Preview, 0, 0, p.settings.PreviewWidth,
                  p.settings.PreviewHeight);
    p.host.ShowPreview();
}

void GenerateRequest(Program& p) {
    Surface* surface = p.host.OpenDisplay();
    p.generationMode = AbortMode::Display;
    RunGeneration(p, surface, BufferId::Image, 0, 0, p.settings.ImageWidth, p.settings.ImageHeight);
    p.host.FocusMainWindow();
}

void ReplayGeneration(Program& p) {
    p.generationMode = AbortMode::Display;
    p.host.PushBusyCursor();
    BuildNoizeTable(p.noize, p.random, p.settings.NoiseWaveSeed);
    p.settings.Generating = true;
    p.settings.AbortRequested = false;
    p.generationStopped = false;
    if (FunctionModule* m = ModuleFor(p, p.settings.CurrentFunction))
        m->Generate(p, nullptr, nullptr, 0, 0, p.settings.ImageWidth, p.settings.ImageHeight);
    p.settings.Generating = false;
    if (p.generationStopped) p.settings.AbortRequested = true;
    p.host.PopBusyCursor();
}

void StartUp(Program& p, uint16_t clockSeconds) {
    p.ImagePath = "test.bmp";
    AllocateImage(p, 320, 200);
    AllocatePreview(p, 128, 128);
    p.settings.IndexScale = p.settings.ColorCount - 1;
    UpdateCheckMarks(p);
    p.random.Seed(clockSeconds);
    AllocatePaletteTable(p);
    BuildPalette(p);
}

void StartUpRequest(Program& p) {
    p.host.ShowAbout();
    const int n = ProfileReadInt(p.SettingsFile(), "Pixloom", "Last", 2);
    OpenFunction(p, static_cast<int16_t>(n));
    p.host.FunctionRowSelected(p.settings.CurrentFunction - 1);
}

bool ShutDown(Program& p) {
    if (p.settings.Generating) return false;
    ProfileWrite(p.SettingsFile(), "Pixloom", {{"Last", std::to_string(p.settings.CurrentFunction)}});
    CloseFunction(p, p.settings.CurrentFunction);
    FreeImage(p);
    FreePreview(p);
    DiscardUndo(p);
    return true;
}

}  // namespace pixloom
