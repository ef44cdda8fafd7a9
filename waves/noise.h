// The seeded two-dimensional octave noise, values in 0..1.
//
// Every lattice corner carries a small linear function, a constant plus a gradient,
// picked by hashing the corner through a shuffled permutation. The four corners are
// blended with the smoothstep curve, each octave contributes the absolute value of
// its blend, and octaves of doubling frequency and halving weight are summed and
// clipped to 1. Stored seeds must give the same pictures everywhere, so the
// arithmetic below is fixed to the operation: no reordering, no fused multiply-add.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/shared_random.h"

namespace pixloom {

struct NoiseTables {
    // A permutation of 0..4095, shuffled from the seed.
    std::array<uint16_t, 4096> permutation{};
    // C[0..299], each in -1..1; they do not depend on the seed.
    std::array<double, 300> coefficients{};

    // What the inner loop reads, derived from the two tables above. A corner whose
    // second-level hash lands on slot j uses the function of h = permutation[j] & 255:
    // 0.5 * C[h] (exact, a power-of-two scaling), C[h + 1] and C[h + 2].
    struct alignas(32) Corner {
        double constant;
        double gx;
        double gy;
        double unused;
    };
    std::array<Corner, 4096> slots{};
    // permutation[j] * sizeof(Corner): (P ^ Y) * 32 is P * 32 ^ Y * 32.
    std::array<uint32_t, 4096> slotOffsets{};
    // slotOffsets[i] in the low half, slotOffsets[(i + 1) & 4095] in the high one.
    std::array<uint64_t, 4096> slotPairs{};
};

// Reseeds the generator with seed, shuffles the permutation (4096 draws) and fills
// the coefficients and the corner table (no draws).
void InitNoise(NoiseTables& tables, SharedRandom& random, int16_t seed);

// The CRC-16 (reflected polynomial 0xA001, initial 0, no final XOR) of size bytes.
uint16_t Crc16(const uint8_t* bytes, int size);

namespace noise_detail {

// Weights of octaves 0..11; later octaves weigh nothing. 10 and 11 are the decimal
// values, a little below 2^-10 and 2^-11.
inline constexpr int kWeightedOctaves = 12;
inline constexpr double kOctaveWeights[kWeightedOctaves] = {
    1.0,      0.5,       0.25,       0.125,       0.0625,      0.03125,
    0.015625, 0.0078125, 0.00390625, 0.001953125, 0.000976562, 0.000488281};

// The corner function at byte offset `offset` into the slots.
inline const NoiseTables::Corner& SlotAt(const NoiseTables& t, uint32_t offset) {
    return *reinterpret_cast<const NoiseTables::Corner*>(reinterpret_cast<const char*>(t.slots.data()) +
                                                         offset);
}

// One octave at lattice cell (lx0, ly0) (low 12 bits of the integer parts) with the
// offsets from its four corners.
inline double Octave(const NoiseTables& t, uint32_t lx0, uint32_t ly0, double fx0, double fx1, double fy0,
                     double fy1) {
    const uint32_t y0 = ly0 << 5;
    const uint32_t y1 = ((ly0 + 1) & 4095u) << 5;
    const uint32_t p0 = t.slotOffsets[lx0];
    const uint32_t p1 = t.slotOffsets[(lx0 + 1) & 4095u];
    const NoiseTables::Corner& c00 = SlotAt(t, p0 ^ y0);
    const NoiseTables::Corner& c10 = SlotAt(t, p1 ^ y0);
    const NoiseTables::Corner& c01 = SlotAt(t, p0 ^ y1);
    const NoiseTables::Corner& c11 = SlotAt(t, p1 ^ y1);

    const double sx = fx0 * fx0 * (3.0 - 2.0 * fx0);
    const double sy = fy0 * fy0 * (3.0 - 2.0 * fy0);
    const double q00 = c00.constant + c00.gx * fx0 + c00.gy * fy0;
    const double q10 = c10.constant + c10.gx * fx1 + c10.gy * fy0;
    const double q01 = c01.constant + c01.gx * fx0 + c01.gy * fy1;
    const double q11 = c11.constant + c11.gx * fx1 + c11.gy * fy1;
    const double w00 = (1.0 - sx) * (1.0 - sy);
    const double w10 = sx * (1.0 - sy);
    const double w01 = (1.0 - sx) * sy;
    const double w11 = sx * sy;
    return q00 * w00 + q10 * w10 + q01 * w01 + q11 * w11;
}

#if defined(__SSE2__) && defined(__x86_64__)
// Octave() for (x, y) in one register, both within +-2^31. The four corners go two
// by two through the lanes, [00, 10] and [01, 11]; each lane performs Octave()'s
// operations in its order (products and sums of two operands do not depend on the
// operand order), and the four weighted corners are added one after another as
// there.
[[gnu::always_inline]] inline double OctaveSse2(const NoiseTables& t, __m128d xy) {
    const __m128d one = _mm_set1_pd(1.0);
    const __m128i ixy = _mm_cvttpd_epi32(xy);
    const __m128d txy = _mm_cvtepi32_pd(ixy);
    const __m128d f0 = _mm_sub_pd(xy, txy);                   // fx0, fy0
    const __m128d f1 = _mm_sub_pd(xy, _mm_add_pd(txy, one));  // fx1, fy1 (t + 1 is exact)

    const uint64_t both = static_cast<uint64_t>(_mm_cvtsi128_si64(ixy));
    const uint32_t ix = static_cast<uint32_t>(both);
    const uint32_t iy = static_cast<uint32_t>(both >> 32);
    const uint32_t y0 = (iy & 4095u) << 5;
    const uint32_t y1 = ((iy + 1) & 4095u) << 5;
    const uint32_t p0 = t.slotOffsets[ix & 4095u];
    const uint32_t p1 = t.slotOffsets[(ix + 1) & 4095u];
    const double* c00 = &SlotAt(t, p0 ^ y0).constant;
    const double* c10 = &SlotAt(t, p1 ^ y0).constant;
    const double* c01 = &SlotAt(t, p0 ^ y1).constant;
    const double* c11 = &SlotAt(t, p1 ^ y1).constant;
    const __m128d a00 = _mm_load_pd(c00);  // constant, gx
    const __m128d a10 = _mm_load_pd(c10);
    const __m128d a01 = _mm_load_pd(c01);
    const __m128d a11 = _mm_load_pd(c11);
    const __m128d k0 = _mm_unpacklo_pd(a00, a10);
    const __m128d gx0 = _mm_unpackhi_pd(a00, a10);
    const __m128d gy0 = _mm_loadh_pd(_mm_load_sd(c00 + 2), c10 + 2);
    const __m128d k1 = _mm_unpacklo_pd(a01, a11);
    const __m128d gx1 = _mm_unpackhi_pd(a01, a11);
    const __m128d gy1 = _mm_loadh_pd(_mm_load_sd(c01 + 2), c11 + 2);

    const __m128d s =
        _mm_mul_pd(_mm_mul_pd(f0, f0), _mm_sub_pd(_mm_set1_pd(3.0), _mm_mul_pd(_mm_set1_pd(2.0), f0)));
    const __m128d r = _mm_sub_pd(one, s);                      // 1 - sx, 1 - sy
    const __m128d dx = _mm_unpacklo_pd(f0, f1);                // fx0, fx1
    const __m128d dy0 = _mm_unpackhi_pd(f0, f0);               // fy0, fy0
    const __m128d dy1 = _mm_unpackhi_pd(f1, f1);               // fy1, fy1
    const __m128d wx = _mm_unpacklo_pd(r, s);                  // 1 - sx, sx
    const __m128d w0 = _mm_mul_pd(wx, _mm_unpackhi_pd(r, r));  // w00, w10
    const __m128d w1 = _mm_mul_pd(wx, _mm_unpackhi_pd(s, s));  // w01, w11
    const __m128d q0 = _mm_add_pd(_mm_add_pd(k0, _mm_mul_pd(gx0, dx)), _mm_mul_pd(gy0, dy0));
    const __m128d q1 = _mm_add_pd(_mm_add_pd(k1, _mm_mul_pd(gx1, dx)), _mm_mul_pd(gy1, dy1));
    const __m128d v0 = _mm_mul_pd(q0, w0);
    const __m128d v1 = _mm_mul_pd(q1, w1);
    __m128d sum = _mm_add_sd(v0, _mm_unpackhi_pd(v0, v0));
    sum = _mm_add_sd(sum, v1);
    sum = _mm_add_sd(sum, _mm_unpackhi_pd(v1, v1));
    return _mm_cvtsd_f64(sum);
}
#endif

// The octave loop for coordinates within +-2^19 in plain arithmetic, as it runs where
// there is no SSE2; through eleven doublings the coordinates stay within +-2^30, so
// the integer parts fit 32 bits.
inline double SmallSumPlain(const NoiseTables& t, int octaves, double x, double y) {
    double result = 0.0;
    for (int k = 0; k < octaves; ++k) {
        const int ix = static_cast<int>(x);
        const int iy = static_cast<int>(y);
        const double tx = static_cast<double>(ix);
        const double ty = static_cast<double>(iy);
        const double sum = Octave(t, static_cast<uint32_t>(ix) & 4095u, static_cast<uint32_t>(iy) & 4095u,
                                  x - tx, x - (tx + 1.0), y - ty, y - (ty + 1.0));
        result = result + std::fabs(sum) * kOctaveWeights[k];
        x = 2.0 * x;
        y = 2.0 * y;
    }
    return result;
}

// The octave loop for coordinates within +-2^19.
inline double SmallSum(const NoiseTables& t, int octaves, double x, double y) {
#if defined(__SSE2__) && defined(__x86_64__)
    double result = 0.0;
    __m128d xy = _mm_set_pd(y, x);
    for (int k = 0; k < octaves; ++k) {
        result = result + std::fabs(OctaveSse2(t, xy)) * kOctaveWeights[k];
        xy = _mm_add_pd(xy, xy);  // 2x, exactly
    }
    return result;
#else
    return SmallSumPlain(t, octaves, x, y);
#endif
}

// Coordinates up to 2^51: the integer parts go through 64-bit integers.
double MediumSum(const NoiseTables& t, int octaves, double x, double y);

// Any coordinates, including those beyond the 64-bit integers.
double WideSum(const NoiseTables& t, int octaves, double x, double y);

}  // namespace noise_detail

// The sum of `octaves` octaves at (x, y), clipped to 1; 0 for octaves <= 0. Octaves
// beyond the twelfth weigh nothing, so any count above 12 gives the result of 12.
// The first coordinate is hashed first: (x, y) and (y, x) differ.
inline double FractalNoise(const NoiseTables& tables, int octaves, double x, double y) {
    if (octaves <= 0) return 0.0;
    const int n = octaves < noise_detail::kWeightedOctaves ? octaves : noise_detail::kWeightedOctaves;
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    double result;
    if (ax < 0x1p19 && ay < 0x1p19)
        result = noise_detail::SmallSum(tables, n, x, y);
    else if (ax < 0x1p51 && ay < 0x1p51)  // below 2^62 through eleven doublings
        result = noise_detail::MediumSum(tables, n, x, y);
    else
        result = noise_detail::WideSum(tables, n, x, y);
    if (result > 1.0) result = 1.0;
    return result;
}

// FractalNoise at `count` points, out[i] for (x[i], y[i]), to the last bit the values
// of FractalNoise. Where the processor has AVX2, four or eight points of the row go
// through the octaves at once, and a coordinate the same at every point (y along a
// row, say) has its part in each octave worked out once.
void FractalNoiseRow(const NoiseTables& tables, int octaves, const double* x, const double* y, double* out,
                     int count);

// Room for one piece of a row's noise: the generators fill the coordinates of up to
// kSize points, run the noise over them and read the values.
struct NoiseChunk {
    static constexpr int kSize = 256;
    double x[kSize];
    double y[kSize];
    double value[kSize];
    void Run(const NoiseTables& tables, int octaves, int count) {
        FractalNoiseRow(tables, octaves, x, y, value, count);
    }
};

// u[i] = (start + i) / divisor for i < count, the columns' places in a row, two
// divisions at a time where there is SSE2.
inline void ColumnsOver(double* u, int start, int count, double divisor) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 2 <= count; i += 2) {
        const double c = start + i;
        _mm_storeu_pd(u + i, _mm_div_pd(_mm_set_pd(c + 1, c), _mm_set1_pd(divisor)));
    }
#endif
    for (; i < count; ++i) u[i] = (start + i) / divisor;
}

// Calls piece(c, n) for the pieces [c, c + n) of columns c0..c1, n at most
// NoiseChunk::kSize, left to right.
template <class Piece>
void ForNoiseChunks(int c0, int c1, Piece piece) {
    for (int c = c0; c < c1; c += NoiseChunk::kSize)
        piece(c, c1 - c < NoiseChunk::kSize ? c1 - c : NoiseChunk::kSize);
}

namespace noise_detail {

// The ways through FractalNoiseRow, so that each can be checked against the others.
enum class RowPath {
    PerPoint,  // FractalNoise at each point (SSE2 on x86-64, plain arithmetic elsewhere)
    Avx2,      // four or eight points at once; only where AvxAvailable()
};
bool AvxAvailable();
void FractalNoiseRowOn(RowPath path, const NoiseTables& tables, int octaves, const double* x, const double* y,
                       double* out, int count);

}  // namespace noise_detail

}  // namespace pixloom
