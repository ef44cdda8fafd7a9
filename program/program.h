// Everything the image program holds for the whole run, in one record. It is passed
// by reference; a test makes a fresh one in a line.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "engine/buffers.h"
#include "engine/function_list.h"
#include "program/function_module.h"
#include "engine/host.h"
#include "engine/panel.h"
#include "engine/settings.h"
#include "engine/shared_random.h"
#include "engine/worker_pool.h"
#include "imagefile/image_format.h"
#include "palette/palette_table.h"
#include "program/script_state.h"
#include "waves/noise.h"
#include "waves/wave_shape.h"

namespace pixloom {

class GenerationSurface;

struct Program {
    explicit Program(Host& h) : host(h) {}
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Host& host;
    // Starting on a cache line of its own: the cores computing rows read it all the time.
    alignas(64) GlobalSettings settings;
    SharedRandom random;
    ImageStore images;
    NoizeTable noize;
    NoiseTables noise;
    PaletteState palette;
    Panel panel;
    // Indexed by CurrentFunction (1..31); header rows and absent modules are empty.
    std::array<std::unique_ptr<FunctionModule>, kFunctionRows + 1> modules;
    // How each module's picture depends on the one before it (the module table's column).
    std::array<PictureUse, kFunctionRows + 1> pictureUse{};
    ScriptState script;

    std::string ImagePath = "test.bmp";
    // The format !Save, !AutoSave and the loops write (the script's !Format).
    ImageFormat imageFormat = ImageFormat::Bmp;
    // How many times larger (in each direction, by repeating pixels) !Save, !AutoSave,
    // the loops and !SaveCycle write the picture (the script's !Scale, 1..16).
    int imageScale = 1;
    std::string ScriptPath;
    std::string PalettePath;
    // The settings file holding "Last" and the parameter sets; SettingsFile() fills in
    // the default place when none was given.
    std::string settingsPath;
    const std::string& SettingsFile();

    // Which abort check the running generation uses.
    AbortMode generationMode = AbortMode::Preview;
    // What the running generation draws on (none between generations).
    GenerationSurface* generationSurface = nullptr;
    // An abort check of the running generation reported a stop. Each check starts
    // afresh, so a phase that follows a stopped one (Bubbles and Circles render the
    // discs placed before the stop) runs on; the generation still ends as stopped.
    bool generationStopped = false;

    FunctionModule* Module(int n) const {
        return n >= 0 && n < static_cast<int>(modules.size()) ? modules[static_cast<size_t>(n)].get()
                                                              : nullptr;
    }
    FunctionModule* Current() const { return Module(settings.CurrentFunction); }
    // A generation, colour cycling or a script runs: no command may start another.
    bool Busy() const { return settings.Generating || palette.CyclingActive || script.ScriptRunning; }

    // Shortcuts for generators.
    double Wave(double phase) const { return WaveShape(settings.WaveType, noize, phase); }
    double Noise(double x, double y) const { return FractalNoise(noise, settings.Octaves, x, y); }
    void InitNoise() { pixloom::InitNoise(noise, random, settings.NoiseSeed); }

    // The worker threads of this program's generations (last: they stop first).
    WorkerPool pool;
};

}  // namespace pixloom
