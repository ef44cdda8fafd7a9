// A small module for the module base's tests: two real fields, a shared NoiseSeed, a
// mode list, a button, and a record whose order differs from the panel's.
#pragma once
#include "program/generation.h"
#include "engine/plot_pixel.h"
#include "program/program.h"
#include "program/table_module.h"

namespace pixloom::test {

// The values index kTestFields, so the two must keep the same order: kAmount is 2, the "Amount"
// row.
enum TestField { kScale, kSeed, kAmount, kNoiseSeed };

inline constexpr FieldRow kTestFields[] = {
    {"Scale", "Scale", FieldKind::Real, 1.5, 18, 3},
    {"Seed", "Seed", FieldKind::Integer, 7, 18, 7},
    {"Amount", nullptr, FieldKind::Real, 0.25, 18, 11},
    {"Noise Seed", "Noise_Seed", FieldKind::Integer, 12, 18, 15, SharedSetting::NoiseSeed},
};
inline constexpr const char* kTestModeItems[] = {"Plain", "Fancy Style"};
// Runs parallel to kTestModeItems: index 1 is "Fancy Style" there and "Fancy_Style" here, so an
// entry goes into both at the same place.
inline constexpr const char* kTestModeNames[] = {"Plain", "Fancy_Style"};
inline constexpr ModeBoxRow kTestModeBox = {
    "Mode", kTestModeItems, kTestModeNames, 0, 52, 27, 20, 8, "Mode", 51, 27};
inline constexpr ButtonRow kTestButtons[] = {{7001, "Double", 60, 3, 16, 3}};
// Follows the conversions of the format in kTestSpec: kAmount and kScale, the two reals, come
// first to meet its two floating-point conversions, and integers fill the %d ones.
inline constexpr RecordField kTestRecord[] = {RecField(kAmount),     RecField(kScale),
                                              RecField(kSeed, true), {RecordSource::Mode},
                                              PIXLOOM_RECORD_TAIL,   {RecordSource::NoiseSeed}};
inline constexpr ModuleTable kTestSpec = {"testmod",
                                          kTestFields,
                                          &kTestModeBox,
                                          kTestButtons,
                                          {"%2.5f,%2.4lf,%d,%d,%d,%d,%d,%d,%d,%d,%d", kTestRecord}};

class TestModule : public TableModule {
public:
    TestModule() : TableModule(kTestSpec) {}
    void ModuleCommand(Program& p, int id) override {
        // The id matches the button row in kTestButtons; any other id changes nothing.
        if (id != 7001) return;
        // Reading first makes the doubling start from the panel's present value: a Scale of 1.5
        // there is written back as 3.
        ReadPanel(p);
        SetReal(kScale, Real(kScale) * 2);
        WritePanel(p);
    }
    // Every pixel gets Seed; one abort check per row.
    void Generate(Program& p, Surface* s, uint8_t* buffer, int x0, int y0, int w, int h) override {
        ReadPanel(p);
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) PlotPixel(p.settings, s, buffer, x0, y0, c, r, h, w, Int(p, kSeed));
            // Checked after the row is plotted, so a stop already pending still leaves one full
            // row when h is positive.
            if (AbortCheck(p)) break;
        }
        // The break leaves only the row loop, so a stopped run counts too.
        ++generations;
    }
    int generations = 0;
};

}  // namespace pixloom::test
