// The write path of generators and filters.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/int16.h"
#include "base/number_text.h"
#include "engine/choice_names.h"
#include "engine/settings.h"
#include "engine/surface.h"

namespace pixloom {

// How a new value is combined with the pixel already there (PlotMode); menu command
// 701 + the value selects each.
enum class PlotKind : int16_t { Normal, Mix25, Mix50, Mix75, Xor, Modulus, Filter };
inline constexpr int kPlotKinds = 7;

// Menu texts and script names ("!Plot_Mode"), by PlotMode. Filter has no script name.
inline constexpr std::array<ChoiceNames, kPlotKinds> kPlotKindNames = {{
    {"Normal", "Normal"},
    {"Mix 25%", "Mix25"},
    {"Mix 50%", "Mix50"},
    {"Mix 75%", "Mix75"},
    {"XOR", "XOR"},
    {"Modulus", "Modulus"},
    {"Filter", ""},
}};

// The byte PlotPixel stores for `value` over the old pixel `old` by PlotMode, or -1
// when PlotMode is none of the modes (then nothing is stored or shown).
inline int CombinePixel(const GlobalSettings& g, int old, int16_t value) {
    const int c = g.ColorCount;
    const int top = Wrap16(c - 1);
    // Sums of the old and the new value are 16-bit: they wrap before they are halved,
    // folded or clamped.
    int v;
    switch (g.PlotMode) {
    case 0: v = value < 0 ? 0 : (value > top ? top : value); break;
    case 1:
        v = static_cast<int>(old * static_cast<double>(0.75f) + value * static_cast<double>(0.25f));
        break;
    case 2: v = Wrap16(old + value + 1) / 2; break;
    case 3:
        v = static_cast<int>(old * static_cast<double>(0.25f) + value * static_cast<double>(0.75f));
        break;
    case 4: v = static_cast<int16_t>(old ^ value); break;
    case 5: {
        int s = Wrap16(old + value);
        if (s > top) s = Wrap16(2 * c - s);
        v = s < 0 ? 0 : (s > top ? top : s);
        break;
    }
    case 6: {
        // A palette of no entries leaves nothing to add (and nothing to divide by).
        const double q = c > 0 ? static_cast<double>(c - old) / c : 0.0;
        v = static_cast<int>(old + value * q);
        break;
    }
    default: return -1;
    }
    return static_cast<uint8_t>(v);
}

// Combines a new value with the pixel by PlotMode, shows it at once with RealtimePlot
// and stores its low 8 bits. No target or no pixels: nothing happens. The caller
// guarantees 0 <= column < width and 0 <= row < height.
inline void PlotPixel(const GlobalSettings& g, Surface* target, uint8_t* pixels, int x0, int y0, int column,
                      int row, int height, int width, int16_t value) {
    if (target == nullptr || pixels == nullptr) return;
    uint8_t& cell =
        pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)];
    const int v = CombinePixel(g, cell, value);
    if (v < 0) return;
    if (g.RealtimePlot) target->StorePixelIndex(x0 + column, y0 + height - 1 - row, static_cast<uint8_t>(v));
    cell = static_cast<uint8_t>(v);
}

// The palette index of a value in 0..1: trunc(value * IndexScale), as a 16-bit integer.
inline int16_t ScaleToIndex(const GlobalSettings& g, double value) {
    return TruncToInt16(value * g.IndexScale);
}

// out[i] = ScaleToIndex(g, values[i]) for i < count, two at a time where SSE2 is there.
inline void ScaleRowToIndex(const GlobalSettings& g, const double* values, int16_t* out, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128d scale = _mm_set1_pd(g.IndexScale);
    const __m128d low = _mm_set1_pd(-32768.0), high = _mm_set1_pd(32768.0);
    for (; i + 2 <= count; i += 2) {
        const __m128d scaled = _mm_mul_pd(_mm_loadu_pd(values + i), scale);
        // Within +-32768 TruncToInt16 is the plain truncation; elsewhere (and for a NaN)
        // it takes its own way.
        if (_mm_movemask_pd(_mm_and_pd(_mm_cmpgt_pd(scaled, low), _mm_cmplt_pd(scaled, high))) != 3) {
            out[i] = ScaleToIndex(g, values[i]);
            out[i + 1] = ScaleToIndex(g, values[i + 1]);
            continue;
        }
        const __m128i t = _mm_cvttpd_epi32(scaled);
        out[i] = static_cast<int16_t>(_mm_cvtsi128_si32(t));
        out[i + 1] = static_cast<int16_t>(_mm_cvtsi128_si32(_mm_srli_si128(t, 4)));
    }
#endif
    for (; i < count; ++i) out[i] = ScaleToIndex(g, values[i]);
}

}  // namespace pixloom
