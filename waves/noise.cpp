#include "waves/noise.h"

#include <bit>
#include <cstring>
#include <utility>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PIXLOOM_NOISE_AVX2 1
#endif

namespace pixloom {
namespace {

constexpr std::array<uint16_t, 256> MakeCrcTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
        unsigned c = n;
        for (int b = 0; b < 8; ++b) c = (c & 1u) ? (c >> 1) ^ 0xA001u : c >> 1;
        table[n] = static_cast<uint16_t>(c);
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

constexpr uint16_t CrcOf(const uint8_t* bytes, int size) {
    unsigned crc = 0;
    for (int i = 0; i < size; ++i) crc = (crc >> 8) ^ kCrcTable[(crc ^ bytes[i]) & 0xFFu];
    return static_cast<uint16_t>(crc);
}

// C[i] comes from the CRC of the double i * 0.12345, its eight little-endian bytes
// written twice.
constexpr std::array<double, 300> MakeCoefficients() {
    std::array<double, 300> c{};
    for (int i = 0; i < 300; ++i) {
        const double d = i * 0.12345;
        const uint64_t bits = std::bit_cast<uint64_t>(d);
        uint8_t bytes[16] = {};
        for (int b = 0; b < 8; ++b) {
            bytes[b] = static_cast<uint8_t>(bits >> (8 * b));
            bytes[b + 8] = bytes[b];
        }
        c[static_cast<size_t>(i)] = CrcOf(bytes, 16) * (2.0 / 65535.0) - 1.0;
    }
    return c;
}

constexpr std::array<double, 300> kCoefficients = MakeCoefficients();

}  // namespace

uint16_t Crc16(const uint8_t* bytes, int size) { return CrcOf(bytes, size); }

void InitNoise(NoiseTables& tables, SharedRandom& random, int16_t seed) {
    random.Seed(seed);
    for (int i = 0; i < 4096; ++i) tables.permutation[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
    for (int n = 4095; n >= 0; --n) {
        const int a = random.Next() % 4096;
        std::swap(tables.permutation[static_cast<size_t>(n)], tables.permutation[static_cast<size_t>(a)]);
    }
    tables.coefficients = kCoefficients;
    for (size_t j = 0; j < 4096; ++j) {
        const size_t h = tables.permutation[j] & 255u;
        tables.slots[j] = {0.5 * kCoefficients[h], kCoefficients[h + 1], kCoefficients[h + 2], 0.0};
        tables.slotOffsets[j] =
            static_cast<uint32_t>(tables.permutation[j]) * static_cast<uint32_t>(sizeof(NoiseTables::Corner));
    }
    for (size_t j = 0; j < 4096; ++j)
        tables.slotPairs[j] = tables.slotOffsets[j] | uint64_t{tables.slotOffsets[(j + 1) & 4095u]} << 32;
}

namespace noise_detail {

double MediumSum(const NoiseTables& t, int octaves, double x, double y) {
    double result = 0.0;
    for (int k = 0; k < octaves; ++k) {
        const int64_t ix = static_cast<int64_t>(x);
        const int64_t iy = static_cast<int64_t>(y);
        const double fx0 = x - static_cast<double>(ix);
        const double fx1 = x - static_cast<double>(ix + 1);
        const double fy0 = y - static_cast<double>(iy);
        const double fy1 = y - static_cast<double>(iy + 1);
        const double sum =
            Octave(t, static_cast<uint32_t>(ix & 4095), static_cast<uint32_t>(iy & 4095), fx0, fx1, fy0, fy1);
        result = result + std::fabs(sum) * kOctaveWeights[k];
        x = 2.0 * x;
        y = 2.0 * y;
    }
    return result;
}

// The general form of the octave loop: the integer part is kept as a double, and its
// low 12 bits are taken from the exact remainder by 4096 (two's complement for
// negative parts). Within the 64-bit range this gives the bits of the integer form
// (t + 1 rounds exactly as the integer ix + 1 converted to double); beyond it, it
// still describes the integer part in full.
double WideSum(const NoiseTables& t, int octaves, double x, double y) {
    const auto low12 = [](double whole) {
        const double r = std::fmod(whole, 4096.0);
        return r == r ? static_cast<uint32_t>(static_cast<int>(r)) & 4095u : 0u;
    };
    double result = 0.0;
    for (int k = 0; k < octaves; ++k) {
        const double tx = std::trunc(x);
        const double ty = std::trunc(y);
        const double sum = Octave(t, low12(tx), low12(ty), x - tx, x - (tx + 1.0), y - ty, y - (ty + 1.0));
        result = result + std::fabs(sum) * kOctaveWeights[k];
        x = 2.0 * x;
        y = 2.0 * y;
    }
    return result;
}

#if PIXLOOM_NOISE_AVX2
namespace {

// Each lane's (constant, gx, gy, unused) of one corner at byte offsets o0..o3 into
// the slots, turned into lanes of constants and gradients, and the corner's function
// at offsets (dx, dy) from it as Octave() takes it. Gathers are slow on some
// processors; four loads and a transposition take their place.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d GatheredCorner(const char* slots, uint32_t o0,
                                                                          uint32_t o1, uint32_t o2,
                                                                          uint32_t o3, __m256d dx,
                                                                          __m256d dy) {
    const __m256d l0 = _mm256_load_pd(reinterpret_cast<const double*>(slots + o0));
    const __m256d l1 = _mm256_load_pd(reinterpret_cast<const double*>(slots + o1));
    const __m256d l2 = _mm256_load_pd(reinterpret_cast<const double*>(slots + o2));
    const __m256d l3 = _mm256_load_pd(reinterpret_cast<const double*>(slots + o3));
    const __m256d t0 = _mm256_unpacklo_pd(l0, l1);  // k0 k1 gy0 gy1
    const __m256d t1 = _mm256_unpackhi_pd(l0, l1);  // gx0 gx1 - -
    const __m256d t2 = _mm256_unpacklo_pd(l2, l3);
    const __m256d t3 = _mm256_unpackhi_pd(l2, l3);
    const __m256d k = _mm256_permute2f128_pd(t0, t2, 0x20);
    const __m256d gy = _mm256_permute2f128_pd(t0, t2, 0x31);
    const __m256d gx = _mm256_permute2f128_pd(t1, t3, 0x20);
    return _mm256_add_pd(_mm256_add_pd(k, _mm256_mul_pd(gx, dx)), _mm256_mul_pd(gy, dy));
}

// The same for a corner every lane shares, its constant and gradients at c[0..2].
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d SharedCorner(const double* c, __m256d dx,
                                                                        __m256d dy) {
    return _mm256_add_pd(_mm256_add_pd(_mm256_broadcast_sd(c), _mm256_mul_pd(_mm256_broadcast_sd(c + 1), dx)),
                         _mm256_mul_pd(_mm256_broadcast_sd(c + 2), dy));
}

// Which coordinate, if any, the row holds fixed.
enum class Fixed { kNone, kX, kY };

// One coordinate's part in an octave, lane by lane: its integer part, the offsets
// from the cell's two lattice lines, the smoothstep of the first offset and one minus
// it, as Octave() forms them. Only a fixed coordinate keeps the smoothstep here; the
// others have theirs formed in Blend(), after the corners.
struct AxisAvx2 {
    __m256d f0, f1, s, r;
    __m128i whole;
};

// The integer part and offsets of v.
[[gnu::target("avx2"), gnu::always_inline]] inline AxisAvx2 AxisOf(__m256d v) {
    const __m256d one = _mm256_set1_pd(1.0);
    AxisAvx2 a;
    a.s = a.r = _mm256_setzero_pd();  // unread unless SmoothOf() fills them
    a.whole = _mm256_cvttpd_epi32(v);
    const __m256d t = _mm256_cvtepi32_pd(a.whole);
    a.f0 = _mm256_sub_pd(v, t);
    a.f1 = _mm256_sub_pd(v, _mm256_add_pd(t, one));
    return a;
}

// The smoothstep of the offset f0 and one minus it.
[[gnu::target("avx2"), gnu::always_inline]] inline void SmoothOf(__m256d f0, __m256d& s, __m256d& r) {
    s = _mm256_mul_pd(_mm256_mul_pd(f0, f0),
                      _mm256_sub_pd(_mm256_set1_pd(3.0), _mm256_mul_pd(_mm256_set1_pd(2.0), f0)));
    r = _mm256_sub_pd(_mm256_set1_pd(1.0), s);
}

// A coordinate that is the same at every point of a row: its part in each octave is
// worked out once, for all lanes at once, by the operations every lane would perform.
struct FixedAxisAvx2 {
    AxisAvx2 octave[kWeightedOctaves];
};

[[gnu::target("avx2")]] void FixAxis(FixedAxisAvx2& fixed, double c, int octaves) {
    __m256d v = _mm256_set1_pd(c);
    for (int k = 0; k < octaves; ++k) {
        fixed.octave[k] = AxisOf(v);
        SmoothOf(fixed.octave[k].f0, fixed.octave[k].s, fixed.octave[k].r);
        v = _mm256_add_pd(v, v);
    }
}

// The four corner functions of cell (lx, ly), low 12 bits of the integer parts.
struct CellCorners {
    const double* c00;
    const double* c10;
    const double* c01;
    const double* c11;
};

inline CellCorners CornersOf(const NoiseTables& t, uint32_t lx, uint32_t ly) {
    const char* slots = reinterpret_cast<const char*>(t.slots.data());
    const uint32_t y0 = (ly & 4095u) << 5;
    const uint32_t y1 = ((ly + 1) & 4095u) << 5;
    const uint64_t pair = t.slotPairs[lx & 4095u];
    const uint32_t p0 = static_cast<uint32_t>(pair);
    const uint32_t p1 = static_cast<uint32_t>(pair >> 32);
    return {reinterpret_cast<const double*>(slots + (p0 ^ y0)),
            reinterpret_cast<const double*>(slots + (p1 ^ y0)),
            reinterpret_cast<const double*>(slots + (p0 ^ y1)),
            reinterpret_cast<const double*>(slots + (p1 ^ y1))};
}

// Octave()'s blend of the four corner values in the lanes; a coordinate that is not
// fixed has its smoothstep formed here, after the corners.
template <Fixed kFixed>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d Blend(__m256d q00, __m256d q10, __m256d q01,
                                                                 __m256d q11, const AxisAvx2& ax,
                                                                 const AxisAvx2& ay) {
    __m256d sx, rx, sy, ry;
    if constexpr (kFixed == Fixed::kX) {
        sx = ax.s;
        rx = ax.r;
    } else {
        SmoothOf(ax.f0, sx, rx);
    }
    if constexpr (kFixed == Fixed::kY) {
        sy = ay.s;
        ry = ay.r;
    } else {
        SmoothOf(ay.f0, sy, ry);
    }
    __m256d sum = _mm256_mul_pd(q00, _mm256_mul_pd(rx, ry));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(q10, _mm256_mul_pd(sx, ry)));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(q01, _mm256_mul_pd(rx, sy)));
    return _mm256_add_pd(sum, _mm256_mul_pd(q11, _mm256_mul_pd(sx, sy)));
}

// The values of the four corner functions in the lanes: 00, 10, 01, 11.
struct CornerValues {
    __m256d q00, q10, q01, q11;
};

template <Fixed kFixed>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d Blend(const CornerValues& q, const AxisAvx2& ax,
                                                                 const AxisAvx2& ay) {
    return Blend<kFixed>(q.q00, q.q10, q.q01, q.q11, ax, ay);
}

// The corner values of one cell, every lane in that cell.
[[gnu::target("avx2"), gnu::always_inline]] inline CornerValues SharedCorners(const CellCorners& c,
                                                                              const AxisAvx2& ax,
                                                                              const AxisAvx2& ay) {
    return {SharedCorner(c.c00, ax.f0, ay.f0), SharedCorner(c.c10, ax.f1, ay.f0),
            SharedCorner(c.c01, ax.f0, ay.f1), SharedCorner(c.c11, ax.f1, ay.f1)};
}

// Whether every lane of `whole` holds the integer part in lane 0 of `first`.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i SameAs(__m128i whole, __m128i first) {
    return _mm_cmpeq_epi32(whole, _mm_shuffle_epi32(first, 0));
}

// One octave's corner values for a group of four lanes with parts ax and ay. Lanes
// of neighbouring points mostly share their lattice cell; then its corners are read
// once for all four.
template <Fixed kFixed>
[[gnu::target("avx2"), gnu::always_inline]] inline CornerValues GroupCorners(const NoiseTables& t,
                                                                             const AxisAvx2& ax,
                                                                             const AxisAvx2& ay) {
    const __m128i mask = _mm_set1_epi32(4095);
    const __m128i step = _mm_set1_epi32(1);
    const char* slots = reinterpret_cast<const char*>(t.slots.data());
    const __m128i ix = ax.whole;
    const __m128i iy = ay.whole;
    // A fixed coordinate's integer part is the same in every lane already.
    const __m128i sameX = kFixed == Fixed::kX ? _mm_set1_epi32(-1) : SameAs(ix, ix);
    const __m128i sameY = kFixed == Fixed::kY ? _mm_set1_epi32(-1) : SameAs(iy, iy);
    if (_mm_movemask_epi8(_mm_and_si128(sameX, sameY)) == 0xFFFF)
        return SharedCorners(CornersOf(t, static_cast<uint32_t>(_mm_cvtsi128_si32(ix)),
                                       static_cast<uint32_t>(_mm_cvtsi128_si32(iy))),
                             ax, ay);
    // The corners' byte offsets into the slots, lane by lane: o[0..3] for corner 00,
    // o[4..7] for 10, then 01 and 11.
    alignas(16) uint32_t lx[4];
    alignas(16) uint32_t ys[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(lx), _mm_and_si128(ix, mask));
    _mm_store_si128(reinterpret_cast<__m128i*>(ys), _mm_slli_epi32(_mm_and_si128(iy, mask), 5));
    _mm_store_si128(reinterpret_cast<__m128i*>(ys + 4),
                    _mm_slli_epi32(_mm_and_si128(_mm_add_epi32(iy, step), mask), 5));
    uint32_t o[16];
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        const uint64_t pair = t.slotPairs[lx[j]];
        const uint32_t p0 = static_cast<uint32_t>(pair);
        const uint32_t p1 = static_cast<uint32_t>(pair >> 32);
        o[j] = p0 ^ ys[j];
        o[4 + j] = p1 ^ ys[j];
        o[8 + j] = p0 ^ ys[4 + j];
        o[12 + j] = p1 ^ ys[4 + j];
    }
    return {GatheredCorner(slots, o[0], o[1], o[2], o[3], ax.f0, ay.f0),
            GatheredCorner(slots, o[4], o[5], o[6], o[7], ax.f1, ay.f0),
            GatheredCorner(slots, o[8], o[9], o[10], o[11], ax.f0, ay.f1),
            GatheredCorner(slots, o[12], o[13], o[14], o[15], ax.f1, ay.f1)};
}

// SmallSum() for four points in the lanes, every |coordinate| below 2^19, octaves in
// 1..12; with kFixed, that coordinate's parts come from `fixed`. Each lane performs
// OctaveSse2()'s operations on its point in the same order (a product or a sum of two
// operands does not depend on which comes first).
template <Fixed kFixed>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d SmallSumAvx2(const NoiseTables& t, int octaves,
                                                                        __m256d x, __m256d y,
                                                                        const FixedAxisAvx2& fixed) {
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    __m256d result = _mm256_setzero_pd();
    for (int k = 0; k < octaves; ++k) {
        const AxisAvx2 ax = kFixed == Fixed::kX ? fixed.octave[k] : AxisOf(x);
        const AxisAvx2 ay = kFixed == Fixed::kY ? fixed.octave[k] : AxisOf(y);
        const __m256d sum = Blend<kFixed>(GroupCorners<kFixed>(t, ax, ay), ax, ay);
        const __m256d weight = _mm256_set1_pd(kOctaveWeights[k]);
        result = _mm256_add_pd(result, _mm256_mul_pd(_mm256_and_pd(sum, magnitude), weight));
        if (kFixed != Fixed::kX) x = _mm256_add_pd(x, x);
        if (kFixed != Fixed::kY) y = _mm256_add_pd(y, y);
    }
    return result;
}

// The same for two groups of four side by side, (x0, y0) and (x1, y1); where all
// eight lanes share a cell, its corners are read once for the eight.
template <Fixed kFixed>
[[gnu::target("avx2"), gnu::always_inline]] inline void SmallSumAvx2x2(const NoiseTables& t, int octaves,
                                                                       __m256d x0, __m256d y0, __m256d x1,
                                                                       __m256d y1, const FixedAxisAvx2& fixed,
                                                                       __m256d& r0, __m256d& r1) {
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    __m256d result0 = _mm256_setzero_pd();
    __m256d result1 = _mm256_setzero_pd();
    for (int k = 0; k < octaves; ++k) {
        const AxisAvx2 ax0 = kFixed == Fixed::kX ? fixed.octave[k] : AxisOf(x0);
        const AxisAvx2 ay0 = kFixed == Fixed::kY ? fixed.octave[k] : AxisOf(y0);
        const AxisAvx2 ax1 = kFixed == Fixed::kX ? fixed.octave[k] : AxisOf(x1);
        const AxisAvx2 ay1 = kFixed == Fixed::kY ? fixed.octave[k] : AxisOf(y1);
        const __m128i all = _mm_set1_epi32(-1);
        const __m128i sameX = kFixed == Fixed::kX
                                  ? all
                                  : _mm_and_si128(SameAs(ax0.whole, ax0.whole), SameAs(ax1.whole, ax0.whole));
        const __m128i sameY = kFixed == Fixed::kY
                                  ? all
                                  : _mm_and_si128(SameAs(ay0.whole, ay0.whole), SameAs(ay1.whole, ay0.whole));
        CornerValues q0, q1;
        if (_mm_movemask_epi8(_mm_and_si128(sameX, sameY)) == 0xFFFF) {
            const CellCorners c = CornersOf(t, static_cast<uint32_t>(_mm_cvtsi128_si32(ax0.whole)),
                                            static_cast<uint32_t>(_mm_cvtsi128_si32(ay0.whole)));
            q0 = SharedCorners(c, ax0, ay0);
            q1 = SharedCorners(c, ax1, ay1);
        } else {
            q0 = GroupCorners<kFixed>(t, ax0, ay0);
            q1 = GroupCorners<kFixed>(t, ax1, ay1);
        }
        const __m256d sum0 = Blend<kFixed>(q0, ax0, ay0);
        const __m256d sum1 = Blend<kFixed>(q1, ax1, ay1);
        const __m256d weight = _mm256_set1_pd(kOctaveWeights[k]);
        result0 = _mm256_add_pd(result0, _mm256_mul_pd(_mm256_and_pd(sum0, magnitude), weight));
        result1 = _mm256_add_pd(result1, _mm256_mul_pd(_mm256_and_pd(sum1, magnitude), weight));
        if (kFixed != Fixed::kX) {
            x0 = _mm256_add_pd(x0, x0);
            x1 = _mm256_add_pd(x1, x1);
        }
        if (kFixed != Fixed::kY) {
            y0 = _mm256_add_pd(y0, y0);
            y1 = _mm256_add_pd(y1, y1);
        }
    }
    r0 = result0;
    r1 = result1;
}

// Whether all four lanes of (x, y) lie below 2^19 (a NaN does not).
[[gnu::target("avx2"), gnu::always_inline]] inline bool Inside(__m256d x, __m256d y) {
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m256d small = _mm256_set1_pd(0x1p19);
    const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(_mm256_and_pd(x, magnitude), small, _CMP_LT_OQ),
                                         _mm256_cmp_pd(_mm256_and_pd(y, magnitude), small, _CMP_LT_OQ));
    return _mm256_movemask_pd(inside) == 0xF;
}

// r clipped to 1.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d Clip(__m256d r) {
    const __m256d one = _mm256_set1_pd(1.0);
    return _mm256_blendv_pd(r, one, _mm256_cmp_pd(r, one, _CMP_GT_OQ));
}

// Eight points at a time where all lie in the fast range, else four; groups with a
// point outside it (or NaN) take FractalNoise, as do the last count % 4. With neither
// coordinate fixed, four at a time is the quicker (the registers do not hold the
// parts of two groups). Each form is a function of its own, so that the registers
// are allocated for it alone.
template <Fixed kFixed>
[[gnu::target("avx2"), gnu::noinline]] void RowAvx2(const NoiseTables& t, int octaves, int n, const double* x,
                                                    const double* y, double* out, int count,
                                                    const FixedAxisAvx2& fixed) {
    int i = 0;
    for (; kFixed != Fixed::kNone && i + 8 <= count; i += 8) {
        const __m256d x0 = _mm256_loadu_pd(x + i), y0 = _mm256_loadu_pd(y + i);
        const __m256d x1 = _mm256_loadu_pd(x + i + 4), y1 = _mm256_loadu_pd(y + i + 4);
        const bool inside0 = Inside(x0, y0), inside1 = Inside(x1, y1);
        if (inside0 && inside1) {
            __m256d r0, r1;
            SmallSumAvx2x2<kFixed>(t, n, x0, y0, x1, y1, fixed, r0, r1);
            _mm256_storeu_pd(out + i, Clip(r0));
            _mm256_storeu_pd(out + i + 4, Clip(r1));
            continue;
        }
        if (inside0)
            _mm256_storeu_pd(out + i, Clip(SmallSumAvx2<kFixed>(t, n, x0, y0, fixed)));
        else
            for (int j = i; j < i + 4; ++j) out[j] = FractalNoise(t, octaves, x[j], y[j]);
        if (inside1)
            _mm256_storeu_pd(out + i + 4, Clip(SmallSumAvx2<kFixed>(t, n, x1, y1, fixed)));
        else
            for (int j = i + 4; j < i + 8; ++j) out[j] = FractalNoise(t, octaves, x[j], y[j]);
    }
    for (; i + 4 <= count; i += 4) {
        const __m256d vx = _mm256_loadu_pd(x + i), vy = _mm256_loadu_pd(y + i);
        if (Inside(vx, vy))
            _mm256_storeu_pd(out + i, Clip(SmallSumAvx2<kFixed>(t, n, vx, vy, fixed)));
        else
            for (int j = i; j < i + 4; ++j) out[j] = FractalNoise(t, octaves, x[j], y[j]);
    }
    for (; i < count; ++i) out[i] = FractalNoise(t, octaves, x[i], y[i]);
}

// Whether v[0..count) all have the bits of v[0], count >= 4.
[[gnu::target("avx2")]] bool AllSame(const double* v, int count) {
    const __m256i first = _mm256_set1_epi64x(std::bit_cast<int64_t>(v[0]));
    __m256i same = _mm256_set1_epi64x(-1);
    int i = 0;
    for (; i + 4 <= count; i += 4)
        same = _mm256_and_si256(
            same, _mm256_cmpeq_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + i)), first));
    same = _mm256_and_si256(
        same, _mm256_cmpeq_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + count - 4)), first));
    return _mm256_movemask_epi8(same) == -1;
}

// A row whose y (or else x) is the same at every point, within the fast range, has
// that coordinate's parts worked out once.
[[gnu::target("avx2")]] void RowAvx2(const NoiseTables& t, int octaves, const double* x, const double* y,
                                     double* out, int count) {
    const int n = octaves < kWeightedOctaves ? octaves : kWeightedOctaves;
    FixedAxisAvx2 fixed;
    if (count >= 8) {
        if (std::fabs(y[0]) < 0x1p19 && AllSame(y, count)) {
            FixAxis(fixed, y[0], n);
            RowAvx2<Fixed::kY>(t, octaves, n, x, y, out, count, fixed);
            return;
        }
        if (std::fabs(x[0]) < 0x1p19 && AllSame(x, count)) {
            FixAxis(fixed, x[0], n);
            RowAvx2<Fixed::kX>(t, octaves, n, x, y, out, count, fixed);
            return;
        }
    }
    RowAvx2<Fixed::kNone>(t, octaves, n, x, y, out, count, fixed);
}

}  // namespace
#endif

bool AvxAvailable() {
#if PIXLOOM_NOISE_AVX2
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
#else
    return false;
#endif
}

void FractalNoiseRowOn(RowPath path, const NoiseTables& tables, int octaves, const double* x, const double* y,
                       double* out, int count) {
    if (octaves <= 0) {
        for (int i = 0; i < count; ++i) out[i] = 0.0;
        return;
    }
#if PIXLOOM_NOISE_AVX2
    if (path == RowPath::Avx2) {
        RowAvx2(tables, octaves, x, y, out, count);
        return;
    }
#endif
    (void)path;
    for (int i = 0; i < count; ++i) out[i] = FractalNoise(tables, octaves, x[i], y[i]);
}

}  // namespace noise_detail

void FractalNoiseRow(const NoiseTables& tables, int octaves, const double* x, const double* y, double* out,
                     int count) {
    using noise_detail::RowPath;
    noise_detail::FractalNoiseRowOn(noise_detail::AvxAvailable() ? RowPath::Avx2 : RowPath::PerPoint, tables,
                                    octaves, x, y, out, count);
}

}  // namespace pixloom
