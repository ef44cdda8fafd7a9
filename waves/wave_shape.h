// The eleven wave shapes and the random profile behind "Noize".
#pragma once
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/choice_names.h"
#include "engine/shared_random.h"
#include "waves/sine_row.h"

namespace pixloom {

// The wave shapes (WaveType); menu command 401 + the value selects each.
enum class WaveKind : int16_t {
    Cosine,
    Cosine2,
    Cosine3,
    Cosine4,
    OneMinusCosine,
    OneMinusCosine2,
    OneMinusCosine3,
    OneMinusCosine4,
    Triangle,
    Noize,
    Bump,
};
inline constexpr int kWaveKinds = 11;

// Menu texts and script names ("!Wave_Type"), by WaveType.
inline constexpr std::array<ChoiceNames, kWaveKinds> kWaveKindNames = {{
    {"Cosine", "Cosine"},
    {"Cosine 2", "Cosine2"},
    {"Cosine 3", "Cosine3"},
    {"Cosine 4", "Cosine4"},
    {"1-cosine", "1-Cosine"},
    {"1-cosine 2", "1-Cosine2"},
    {"1-cosine 3", "1-Cosine3"},
    {"1-cosine 4", "1-Cosine4"},
    {"Triangle", "Triangle"},
    {"Noize...", "Noize"},
    {"Bump", "Bump"},
}};

inline constexpr double kTwoPi = 6.283185307;  // the program's 2 pi
inline constexpr double kPi = 3.141592654;     // the program's pi

// A one-dimensional random profile over 0..1024; entry 1024 equals entry 0. Entries
// may leave the 16-bit range, so they and their sums are held in 32 bits.
struct NoizeTable {
    std::array<int32_t, 1025> entries{};
    int32_t min = 0;
    int32_t max = 0;
    int32_t range = 0;
};

// Reseeds the generator with seed and fills the table by midpoint displacement
// (1024 draws: entry 0, then every midpoint depth first, lower half first).
void BuildNoizeTable(NoizeTable& table, SharedRandom& random, int16_t seed);

namespace wave_detail {

// std::fmod(a, m) for a >= 0 (or NaN) and m = 1 or 2, to the bit: below 2^62 the
// quotient's integer part goes through a 64-bit integer, and a - n * m is exact
// because the remainder is representable. Saves the library call in the per-pixel
// shapes.
inline double Remainder(double a, double m) {
    if (a < 0x1p62) return a - static_cast<double>(static_cast<int64_t>(a / m)) * m;
    return std::fmod(a, m);
}

// The Noize step profile at phase p, scaled to 0..1. A flat profile (range 0) gives 0;
// so does a phase that is not finite, which has no place in the table.
inline double Noize(const NoizeTable& noize, double p) {
    const double f = Remainder(std::fabs(p) / kTwoPi, 1.0);
    if (!(f >= 0.0 && f < 1.0) || noize.range == 0) return 0.0;
    const int i = static_cast<int>(f * 1024.0);
    return static_cast<double>(noize.entries[static_cast<size_t>(i)] - noize.min) /
           static_cast<double>(noize.range);
}

}  // namespace wave_detail

namespace wave_detail {

// Shapes 0..7 from s, the sine of the phase.
template <int kType>
inline double FromSine(double s) {
    if constexpr (kType == 0) return s;
    if constexpr (kType == 1) return s * s;
    if constexpr (kType == 2) return s * s * s;
    if constexpr (kType == 3) return s * s * s * s;
    if constexpr (kType == 4) return 1.0 - std::fabs(s);
    if constexpr (kType == 5) return 1.0 - s * s;
    if constexpr (kType == 6) return 1.0 - std::fabs(s * s * s);
    if constexpr (kType == 7) return 1.0 - s * s * s * s;
}

}  // namespace wave_detail

// The shape chosen by waveType (0..10; any other value gives 0) at phase p. The
// "cosine" shapes are built on the sine, so "Cosine" is 0 at phase 0.
inline double WaveShape(int waveType, const NoizeTable& noize, double p) {
    using wave_detail::FromSine;
    switch (waveType) {
    case 0: return FromSine<0>(std::sin(p));
    case 1: return FromSine<1>(std::sin(p));
    case 2: return FromSine<2>(std::sin(p));
    case 3: return FromSine<3>(std::sin(p));
    case 4: return FromSine<4>(std::sin(p));
    case 5: return FromSine<5>(std::sin(p));
    case 6: return FromSine<6>(std::sin(p));
    case 7: return FromSine<7>(std::sin(p));
    case 8: {  // Triangle: period pi in abs(p), 0 at 0, 1 at a quarter period
        const double r = wave_detail::Remainder(std::fabs(p) / kTwoPi * 4.0, 2.0);
        return r <= 1.0 ? r : 2.0 - r;
    }
    case 9: return wave_detail::Noize(noize, p);
    case 10: {  // Bump: period pi in abs(p), peak 1 at two thirds of the period
        const double f = wave_detail::Remainder(std::fabs(p) / kPi, 1.0);
        return (f * f - f * f * f) * 6.75;
    }
    default: return 0.0;
    }
}

namespace wave_detail {
template <int kType>
void ShapeRow(const NoizeTable& noize, const double* p, double* out, int count) {
    if constexpr (kType >= 0 && kType <= 7) {
        SineRow(p, out, count);
        for (int i = 0; i < count; ++i) out[i] = FromSine<kType>(out[i]);
    } else {
        for (int i = 0; i < count; ++i) out[i] = WaveShape(kType, noize, p[i]);
    }
}
}  // namespace wave_detail

// out[i] = WaveShape(waveType, noize, p[i]) for i < count; out may be p. The shape is
// chosen once, and the shapes built on the sine take the row's sines from SineRow.
inline void WaveShapeRow(int waveType, const NoizeTable& noize, const double* p, double* out, int count) {
    using wave_detail::ShapeRow;
    switch (waveType) {
    case 0: ShapeRow<0>(noize, p, out, count); break;
    case 1: ShapeRow<1>(noize, p, out, count); break;
    case 2: ShapeRow<2>(noize, p, out, count); break;
    case 3: ShapeRow<3>(noize, p, out, count); break;
    case 4: ShapeRow<4>(noize, p, out, count); break;
    case 5: ShapeRow<5>(noize, p, out, count); break;
    case 6: ShapeRow<6>(noize, p, out, count); break;
    case 7: ShapeRow<7>(noize, p, out, count); break;
    case 8: ShapeRow<8>(noize, p, out, count); break;
    case 9: ShapeRow<9>(noize, p, out, count); break;
    case 10: ShapeRow<10>(noize, p, out, count); break;
    default: ShapeRow<-1>(noize, p, out, count); break;
    }
}

// The columns a generator works through in one pass of each of its terms.
inline constexpr int kWaveChunk = 256;

}  // namespace pixloom
