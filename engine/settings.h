// Program-wide settings: one record, owned by Program.
#pragma once
#include <cstdint>

namespace pixloom {

struct GlobalSettings {
    int16_t CurrentFunction = 2;  // list row + 1
    int16_t WaveType = 0;         // 0..10
    int16_t PaletteType = 0;      // 0..10
    int16_t PlotMode = 0;         // 0..6
    int16_t ColorCount = 232;
    int16_t PaletteSeed = 2292;
    int16_t NoiseWaveSeed = 20;
    int16_t NoiseSeed = 12;
    int16_t Octaves = 4;
    bool RealtimePlot = true;
    int16_t ImageWidth = 320;
    int16_t ImageHeight = 200;
    int16_t PreviewWidth = 128;
    int16_t PreviewHeight = 128;
    double IndexScale = 231.0;  // ColorCount - 1, set once at start-up
    bool Generating = false;
    bool AbortRequested = false;
};

}  // namespace pixloom
