// Cross Waves: six chained waves. Each wave's value, weighted by its amplitude, shifts
// the phase of the next one, alternating between the horizontal and the vertical
// direction, so that straight bands bend into interwoven ripples.
#include <algorithm>
#include <cmath>

#include "program/program.h"
#include "program/generate_rows.h"
#include "program/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

// Each value is the index of its row in kFields, and kRecord, kFrequencies, kAmps and the Real and
// SetReal calls reach a parameter through it. The two orders must therefore change together.
enum Field {
    kFrequency1,
    kFrequency2,
    kAmp2,
    kFrequency3,
    kAmp3,
    kFrequency4,
    kAmp4,
    kFrequency5,
    kAmp5,
    kFrequency6,
    kAmp6,
    kOffset,
    kFieldCount,
};

// Amp n shares a panel row with Frequency n and weights wave n where it enters wave n - 1. Wave 1
// comes last and feeds nothing, so it has no Amp.
constexpr FieldRow kFields[] = {
    {"Frequency 1", "Frequency_1", FieldKind::Real, 1.0, 18, 3},
    {"Frequency 2", "Frequency_2", FieldKind::Real, 1.0, 18, 7},
    {"Amp 2", "Amp_2", FieldKind::Real, 0.1, 36, 7},
    {"Frequency 3", "Frequency_3", FieldKind::Real, 1.0, 18, 11},
    {"Amp 3", "Amp_3", FieldKind::Real, 0.2, 36, 11},
    {"Frequency 4", "Frequency_4", FieldKind::Real, 1.0, 18, 15},
    {"Amp 4", "Amp_4", FieldKind::Real, 0.2, 36, 15},
    {"Frequency 5", "Frequency_5", FieldKind::Real, 1.0, 18, 19},
    {"Amp 5", "Amp_5", FieldKind::Real, 0.3, 36, 19},
    {"Frequency 6", "Frequency_6", FieldKind::Real, 1.0, 18, 23},
    {"Amp 6", "Amp_6", FieldKind::Real, 0.2, 36, 23},
    {"Offset", "Offset", FieldKind::Real, 0.0, 18, 27},
};
// Only the number of rows is checked; two swapped rows would still compile.
static_assert(std::size(kFields) == kFieldCount, "one table row per field");

// The ids must stay consecutive, because ModuleCommand accepts the range from the first to the
// last.
enum Command { kDoubleFreqs = 7001, kHalfFreqs = 7002, kDoubleAmps = 7003, kHalfAmps = 7004 };

constexpr ButtonRow kButtons[] = {
    {kDoubleFreqs, "Double Freq's", 60, 3, 16, 3},
    {kHalfFreqs, "Half Freq's", 60, 7, 16, 3},
    {kDoubleAmps, "Double Amp's", 60, 12, 16, 3},
    {kHalfAmps, "Half Amp's", 60, 16, 16, 3},
};

// Offset is in neither group, so no button changes it.
constexpr Field kFrequencies[] = {kFrequency1, kFrequency2, kFrequency3,
                                  kFrequency4, kFrequency5, kFrequency6};
constexpr Field kAmps[] = {kAmp2, kAmp3, kAmp4, kAmp5, kAmp6};

// Frequency 1..6, Amp 2..6, the shared tail, Offset.
constexpr RecordField kRecord[] = {
    RecField(kFrequency1), RecField(kFrequency2), RecField(kFrequency3), RecField(kFrequency4),
    RecField(kFrequency5), RecField(kFrequency6), RecField(kAmp2),       RecField(kAmp3),
    RecField(kAmp4),       RecField(kAmp5),       RecField(kAmp6),       PIXLOOM_RECORD_TAIL,
    RecField(kOffset),
};

// The conversions follow kRecord in order: eleven reals for the frequencies and amps, six integers
// for the shared tail, then Offset.
constexpr ModuleTable kTable = {
    "cross",
    kFields,
    nullptr,
    kButtons,
    {"%2.4lf,%2.4lf,%2.4lf,%2.4lf,%2.4lf,%2.4lf,%2.4lf,%2.4lf,%2.4lf,%2.4lf,%2.4lf,"
     "%d,%d,%d,%d,%d,%d,%2.5lf",
     kRecord},
};

class CrossWaves final : public TableModule {
public:
    CrossWaves() : TableModule(kTable) {}

    // Scales one group of parameters by 2 or 1/2 and leaves the other as read. A value of 0 stays
    // 0 whichever button is pressed.
    void ModuleCommand(Program& p, int id) override {
        if (id < kDoubleFreqs || id > kHalfAmps) return;
        // Read first, so that the scaling starts from the panel's present values and WritePanel
        // does not put older ones back over them.
        ReadPanel(p);
        auto scale = [&](std::span<const Field> fields, bool doubling) {
            for (Field f : fields) SetReal(f, doubling ? Real(f) * 2 : Real(f) / 2);
        };
        switch (id) {
        case kDoubleFreqs: scale(kFrequencies, true); break;
        case kHalfFreqs: scale(kFrequencies, false); break;
        case kDoubleAmps: scale(kAmps, true); break;
        case kHalfAmps: scale(kAmps, false); break;
        }
        WritePanel(p);
    }

    // Every pixel depends only on its own column, its row and the settings, so pieces of rows can
    // be computed in any order.
    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);
        const double f1 = Real(kFrequency1), f2 = Real(kFrequency2), f3 = Real(kFrequency3);
        const double f4 = Real(kFrequency4), f5 = Real(kFrequency5), f6 = Real(kFrequency6);
        const double a2 = Real(kAmp2), a3 = Real(kAmp3), a4 = Real(kAmp4);
        const double a5 = Real(kAmp5), a6 = Real(kAmp6);
        // Offset counts whole turns: 0.25 moves each phase by a quarter turn, forwards or
        // backwards depending on the wave.
        const double o = Real(kOffset) * kTwoPi;
        const Program& q = p;
        GenerateRows(p, surface, buffer, x0, y0, width, height, [&](int r, int c0, int c1, int16_t* out) {
            const double v = static_cast<double>(r) / height;
            const int type = q.settings.WaveType;
            // Each of the six waves in its own pass over a piece of the row; the
            // phases are the per-pixel expressions, the waves the same calls.
            double u[kWaveChunk], phase[kWaveChunk], t[kWaveChunk];
            // The buffers hold kWaveChunk columns, so a longer span is cut up and the last piece
            // may be shorter.
            for (int start = c0; start < c1; start += kWaveChunk) {
                const int n = std::min(kWaveChunk, c1 - start);
                for (int i = 0; i < n; ++i) u[i] = static_cast<double>(start + i) / width;
                // The chain runs from wave 6 down to wave 1; this first phase has no earlier wave
                // to add.
                for (int i = 0; i < n; ++i) phase[i] = kTwoPi * u[i] * f6 + o;
                WaveShapeRow(type, q.noize, phase, t, n);
                // t still holds wave 6 here and is overwritten by the next call, so the phase must
                // be complete before it. With v = 0.5, Frequency 5 = 1, t = 1, Amp 6 = 0.2 and
                // Offset 0, the phase is pi + 0.4 pi = 1.4 pi.
                for (int i = 0; i < n; ++i) phase[i] = v * kTwoPi * f5 + t[i] * a6 * kTwoPi - o;
                WaveShapeRow(type, q.noize, phase, t, n);
                for (int i = 0; i < n; ++i) phase[i] = u[i] * kTwoPi * f4 + t[i] * a5 * kTwoPi - o;
                WaveShapeRow(type, q.noize, phase, t, n);
                // From here two waves subtract the previous one instead of adding it; wave 1 adds
                // again.
                for (int i = 0; i < n; ++i) phase[i] = v * kTwoPi * f3 - t[i] * a4 * kTwoPi + o;
                WaveShapeRow(type, q.noize, phase, t, n);
                for (int i = 0; i < n; ++i) phase[i] = u[i] * kTwoPi * f2 - t[i] * a3 * kTwoPi + o;
                WaveShapeRow(type, q.noize, phase, t, n);
                for (int i = 0; i < n; ++i) phase[i] = v * kTwoPi * f1 + t[i] * a2 * kTwoPi - o;
                WaveShapeRow(type, q.noize, phase, t, n);
                // Only wave 1 is drawn. Its sign is dropped, so -0.3 and 0.3 get the same colour
                // index, and magnitudes above 1 are cut to 1.
                for (int i = 0; i < n; ++i)
                    out[start + i] = ScaleToIndex(q.settings, std::fmin(std::fabs(t[i]), 1.0));
            }
        });
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeCrossWaves() { return std::make_unique<CrossWaves>(); }

}  // namespace pixloom
