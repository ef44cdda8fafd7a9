#include "waves/sine_row.h"

#include <bit>
#include <cmath>
#include <cstdint>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PIXLOOM_SINE_AVX2 1
#endif

// How the four-lane sine settles a lane, and why its answer is the library's.
//
// Each lane computes sin(x) as an unevaluated sum hi + lo of two doubles whose distance
// from the true sine is below 2^-64 |sin x| (the bound is worked out beside each step
// below). The double nearest the true sine is then hi, unless the true sine may lie on
// the far side of the midpoint between hi and its neighbour: the lane is settled only
// when |lo| stays below (1/2 - kGuard) ulp(hi), so that the true sine keeps at least
// kGuard ulp (less 2^-11 ulp for the error above) away from that midpoint.
//
// The library's sine is not correctly rounded everywhere: about one argument in a
// thousand gets the other neighbour. Where that happens the true sine lies near a
// midpoint: over 3 x 10^9 arguments of the kinds the generators use (every scale from
// 2^-30 to 2^20, phases to 1100, near multiples of pi/4), no disagreement lay farther
// than 0.0156 ulp from it (their number falls off steadily towards that distance, and
// none lay in any band beyond it up to 1/16 ulp), and none farther than one ulp from the
// true sine. That is the sine the library picks where the processor has FMA; the one it
// picks when told to ignore FMA reaches 0.0231 ulp. kGuard is 3/64 ulp, three and two
// times those distances. The lanes it leaves (about 9 %), and every argument outside
// 2^-28 <= |x| <= 2^20 or within 2^-28 of a multiple of pi/2, call std::sin; a wider
// guard costs a std::sin call for each further 1/16 of the lanes.

namespace pixloom {
namespace sine_detail {
namespace {

#if PIXLOOM_SINE_AVX2

constexpr double kGuard = 3.0 / 64;
constexpr double kSmallest = 0x1p-28;
constexpr double kLargest = 0x1p20;

// pi / 2 in three parts: the first two are its first 106 bits, the third the next 53.
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kPio2Hi = 0x1.921fb54442d18p+0;
constexpr double kPio2Mid = 0x1.1a62633145c07p-54;
constexpr double kPio2Lo = -0x1.f1976b7ed8fbcp-110;

// sin(j/64) and cos(j/64) for j = 0..51, each as a double-double (hi, lo).
constexpr double kSinCos[52][4] = {
    {0x0.0p+0, 0x0.0p+0, 0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.fffaaaaeeeed5p-7, -0x1.2ab639a9f0776p-63, 0x1.fff000155549fp-1, 0x1.28a28a03a5ef3p-55},
    {0x1.ffeaaaeeee86fp-6, -0x1.cd406fb224ae2p-60, 0x1.ffc00155527d3p-1, -0x1.3b54492d89b5bp-55},
    {0x1.7fdc01032fba9p-5, -0x1.599bdf46e997ap-59, 0x1.ff7006bfdf99fp-1, -0x1.8b3b560648d5fp-56},
    {0x1.ffaaaeeed4edbp-5, -0x1.2d16d32684b69p-59, 0x1.ff0015549f4d3p-1, 0x1.328387b99426fp-55},
    {0x1.3facb12d1755bp-4, -0x1.921915299468bp-58, 0x1.fe7034129ef6fp-1, -0x1.cbf4337c96f97p-57},
    {0x1.7f701032550e4p-4, 0x1.afc2d1800501ap-60, 0x1.fdc06bf7e6b9bp-1, 0x1.31902b535f8dbp-55},
    {0x1.bf1b78568391dp-4, 0x1.e91841dea4cc8p-58, 0x1.fcf0c800e99b1p-1, 0x1.ea3d786d186acp-57},
    {0x1.feaaeee86ee36p-4, -0x1.afcb2bcc6f03bp-59, 0x1.fc015527d5bd3p-1, 0x1.b68f35094efb8p-55},
    {0x1.1f0d3d7afceafp-3, -0x1.6ef95099769a5p-57, 0x1.faf22263c4bd3p-1, -0x1.52ace133a2769p-58},
    {0x1.3eb312c5d66cbp-3, 0x1.47d666b66cb91p-57, 0x1.f9c340a7cc428p-1, 0x1.c5b6b063b7462p-55},
    {0x1.5e44fcfa126f3p-3, -0x1.6f443063f89b6p-57, 0x1.f874c2e1eecf6p-1, -0x1.c6514e1332b16p-55},
    {0x1.7dc102fbaf2b5p-3, 0x1.5ab50e23c97c3p-59, 0x1.f706bdf9ece1cp-1, -0x1.698c80c36dcb4p-55},
    {0x1.9d252d0cec312p-3, 0x1.9c43d80b1137dp-58, 0x1.f57948cff6797p-1, 0x1.e3a0d3e03b1d4p-57},
    {0x1.bc6f84edc6199p-3, 0x1.9c1a56a7b0cabp-57, 0x1.f3cc7c3b3d16ep-1, -0x1.21a3ad28a3494p-57},
    {0x1.db9e15fb5a5d0p-3, -0x1.32e20d6cc6fc2p-57, 0x1.f20073086649fp-1, 0x1.b940416c1984bp-56},
    {0x1.faaeed4f31577p-3, -0x1.15d88508e32b8p-57, 0x1.f01549f7deea1p-1, 0x1.d3c1e99e5cafdp-55},
    {0x1.0cd00cef36436p-2, -0x1.9fb0a0c93e2b4p-56, 0x1.ee0b1fbc0f11cp-1, -0x1.bfd2380bbc3b1p-59},
    {0x1.1c37d64c6b876p-2, 0x1.46076fe0dcff4p-56, 0x1.ebe214f76efa8p-1, -0x1.02f9f12ba543ep-55},
    {0x1.2b8ddc43eb49fp-2, 0x1.1553899f2d807p-57, 0x1.e99a4c3a7cd83p-1, -0x1.2264b1bc53ce8p-55},
    {0x1.3ad129769d3d8p-2, 0x1.03d550487839ap-63, 0x1.e733ea0193d40p-1, -0x1.6428b3546ce13p-55},
    {0x1.4a00c9b0f3d20p-2, 0x1.823ba6bb08eadp-56, 0x1.e4af14b2a449cp-1, -0x1.68ca02e8a6833p-55},
    {0x1.591bc9fa2f597p-2, 0x1.7c74bac3fe0cbp-57, 0x1.e20bf49acd6c1p-1, -0x1.660aec7ef636bp-58},
    {0x1.682138a38d7f7p-2, -0x1.d889202444aadp-56, 0x1.df4ab3ebd875ep-1, -0x1.e2d8a7e6736c4p-55},
    {0x1.7710255764214p-2, -0x1.6ead7314bb6cep-57, 0x1.dc6b7eb995912p-1, 0x1.4b364776dcd35p-58},
    {0x1.85e7a12826949p-2, 0x1.8a40e9b5face0p-56, 0x1.d96e82f71a9dcp-1, 0x1.ff61bd5d2039dp-55},
    {0x1.94a6be9f546c5p-2, -0x1.69ce13e683f58p-56, 0x1.d653f073e4040p-1, -0x1.76236434bec37p-55},
    {0x1.a34c91cc50ccap-2, -0x1.a310e3b50cecdp-58, 0x1.d31bf8d8d7c06p-1, 0x1.e60dd3089cbddp-56},
    {0x1.b1d8305321617p-2, -0x1.ae242cb99f519p-56, 0x1.cfc6cfa52ad9fp-1, 0x1.8b5b5508f2a0dp-55},
    {0x1.c048b17b140a3p-2, 0x1.19fe6757e9fa7p-57, 0x1.cc54aa2b2972ep-1, 0x1.4ee162ba83a98p-57},
    {0x1.ce9d2e3d4a51fp-2, -0x1.2fc8a12dae298p-57, 0x1.c8c5bf8ce1a84p-1, 0x1.ab3d1a1590123p-56},
    {0x1.dcd4c15329c9ap-2, 0x1.0d4c6e171fd9ap-56, 0x1.c51a48b8b175ep-1, -0x1.1bbb43b9aa880p-57},
    {0x1.eaee8744b05f0p-2, -0x1.789b43c9b027dp-58, 0x1.c1528065b7d50p-1, -0x1.892111312e828p-55},
    {0x1.f8e99e76abc97p-2, 0x1.9d950af2d00a3p-58, 0x1.bd6ea310294f5p-1, 0x1.31bbcc88c109dp-56},
    {0x1.0362939c69955p-1, -0x1.2d8cd78397b01p-55, 0x1.b96eeef58840ep-1, 0x1.45a3cc78fade0p-58},
    {0x1.0a4021e9e1001p-1, -0x1.6f643a13914f6p-55, 0x1.b553a410c104ep-1, 0x1.8ff7947027a15p-58},
    {0x1.110d0c4b69c3bp-1, 0x1.d918998809981p-55, 0x1.b11d04162a4c6p-1, 0x1.1dd561efbc0c2p-56},
    {0x1.17c8e5f2eedb0p-1, 0x1.35e57102e2488p-57, 0x1.accb526f69de5p-1, 0x1.8fb6a8dd6b6ccp-55},
    {0x1.1e7343236574cp-1, 0x1.22a3fa4f41d5ap-56, 0x1.a85ed4373e02dp-1, 0x1.9be06385ec792p-57},
    {0x1.250bb93788bbbp-1, 0x1.ea3d02457bccep-56, 0x1.a3d7d0352bdcfp-1, -0x1.68dbaeca19669p-55},
    {0x1.2b91dea88421ep-1, -0x1.fa371db216ab0p-55, 0x1.9f368ed912f85p-1, -0x1.1d200c5791606p-55},
    {0x1.32054b148bc4fp-1, 0x1.f6b42095a135bp-55, 0x1.9a7b5a36a6514p-1, 0x1.722cfcc9fa7a9p-55},
    {0x1.386597456282bp-1, -0x1.10fada93b07a8p-56, 0x1.95a67e00cb1fdp-1, -0x1.0befda21f862dp-55},
    {0x1.3eb25d36cd53ap-1, -0x1.be570e1570fc0p-58, 0x1.90b84784ddaf7p-1, -0x1.0feb10ab93b87p-56},
    {0x1.44eb381cf386bp-1, -0x1.3ed6c1e6a5505p-55, 0x1.8bb105a5dc900p-1, 0x1.863e03e9474c1p-55},
    {0x1.4b0fc46aab761p-1, 0x1.0da05738cc59cp-61, 0x1.869108d77a6c6p-1, 0x1.338ffe2bfe9ddp-56},
    {0x1.511f9fd7b351cp-1, -0x1.5c0e861c48831p-55, 0x1.8158a31916d5dp-1, -0x1.de8b90b8228dep-57},
    {0x1.571a6966d59b3p-1, 0x1.c843b4d0fb197p-58, 0x1.7c0827f09e54fp-1, -0x1.c73d6d72aee68p-57},
    {0x1.5cffc16bf8f0dp-1, 0x1.96cb370eb578ap-55, 0x1.769fec655211fp-1, -0x1.827d5cf8c68c5p-57},
    {0x1.62cf49921ac79p-1, -0x1.edd9855b6241ap-55, 0x1.712046fa77678p-1, 0x1.425b0a5029c81p-55},
    {0x1.6888a4e134b2fp-1, -0x1.6b7d37644d5e6p-55, 0x1.6b898fa9efb5dp-1, 0x1.15ac786ccf4b2p-56},
    {0x1.6e2b77c40bde1p-1, -0x1.0e729857fad53p-56, 0x1.65dc1fdeb8cbap-1, -0x1.97c1b47337c77p-58},
};

// The rows the lanes read, by quadrant q = k & 3 of x = k pi/2 + a + h and a = j/64,
// j = -51..51: row 128 q + j + 51 holds the pair (S, C), hi and lo each, with
// sin(k pi/2 + a + h) = S cos h + C sin h: (sin a, cos a), (cos a, -sin a),
// (-sin a, -cos a), (-cos a, sin a). Negating a double is exact.
struct SinCosRows {
    alignas(32) double row[512][4];
};
constexpr SinCosRows MakeRows() {
    SinCosRows t{};
    for (int j = -51; j <= 51; ++j) {
        const double* e = kSinCos[j < 0 ? -j : j];
        const double sign = j < 0 ? -1.0 : 1.0;
        const double sinHi = sign * e[0], sinLo = sign * e[1], cosHi = e[2], cosLo = e[3];
        const double pairs[4][4] = {{sinHi, sinLo, cosHi, cosLo},
                                    {cosHi, cosLo, -sinHi, -sinLo},
                                    {-sinHi, -sinLo, -cosHi, -cosLo},
                                    {-cosHi, -cosLo, sinHi, sinLo}};
        for (int q = 0; q < 4; ++q)
            for (int i = 0; i < 4; ++i) t.row[128 * q + j + 51][i] = pairs[q][i];
    }
    return t;
}
constexpr SinCosRows kRows = MakeRows();

#define PIXLOOM_AVX2_FMA gnu::target("avx2,fma"), gnu::always_inline

[[PIXLOOM_AVX2_FMA]] inline __m256d Broadcast(double v) { return _mm256_set1_pd(v); }

// What Reduce leaves for Evaluate, four lanes each.
struct Reduced {
    __m256d h, hl;  // x = k pi/2 + j/64 + h + hl
    __m128i row;    // the row of kRows: 128 (k & 3) + j + 51
    int inRange;    // the lanes with 2^-28 <= |x| <= 2^20
};

// x = k pi/2 + r, r = j/64 + h + hl, for the four lanes of x.
[[PIXLOOM_AVX2_FMA]] inline Reduced Reduce(__m256d x) {
    Reduced out;
    const __m256d ax = _mm256_andnot_pd(Broadcast(-0.0), x);
    out.inRange = _mm256_movemask_pd(_mm256_and_pd(_mm256_cmp_pd(ax, Broadcast(kSmallest), _CMP_GE_OQ),
                                                   _mm256_cmp_pd(ax, Broadcast(kLargest), _CMP_LE_OQ)));
    // |k| < 2^20; r = x - k (Hi + Mid + Lo), |r| <= pi/4 (1 + 2^-30). t = x - k Hi is
    // exact (both are multiples of ulp(Hi) / 2 near one another and the difference is
    // below 1). u = t - k Mid is rounded once, and as |k Mid| < 2^-34 <= |t| / 2 (lanes
    // with |t| < 2^-28 are left to the library) t - u is exact, so the FMA recovers u's
    // rounding error to 2^-53 of itself. What is lost besides is k times the part of pi/2
    // beyond Lo and the rounding of the small sum: below 2^-100 |r| in all.
    const __m256d k = _mm256_round_pd(_mm256_mul_pd(x, Broadcast(kTwoOverPi)),
                                      _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256d t = _mm256_fnmadd_pd(k, Broadcast(kPio2Hi), x);
    const __m256d u = _mm256_fnmadd_pd(k, Broadcast(kPio2Mid), t);
    const __m256d ue = _mm256_fnmadd_pd(k, Broadcast(kPio2Mid), _mm256_sub_pd(t, u));
    const __m256d small = _mm256_fnmadd_pd(k, Broadcast(kPio2Lo), ue);
    const __m256d rh = _mm256_add_pd(u, small);
    out.hl = _mm256_sub_pd(small, _mm256_sub_pd(rh, u));
    const __m256d tooNear =
        _mm256_cmp_pd(_mm256_andnot_pd(Broadcast(-0.0), t), Broadcast(0x1p-28), _CMP_LT_OQ);
    out.inRange &= ~_mm256_movemask_pd(tooNear);
    // j = round(64 rh), |j| <= 51; h = rh - j/64 is exact (j/64 is a coarser multiple
    // than ulp(rh) and |h| <= 1/128).
    const __m256d j =
        _mm256_round_pd(_mm256_mul_pd(rh, Broadcast(64.0)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    out.h = _mm256_fnmadd_pd(j, Broadcast(1.0 / 64), rh);
    // The quadrant picks the rows. Lanes out of range (NaN, infinite, huge) are held
    // to some row of the table.
    const __m128i q = _mm_and_si128(_mm256_cvtpd_epi32(k), _mm_set1_epi32(3));
    const __m128i ji =
        _mm_max_epi32(_mm_min_epi32(_mm256_cvtpd_epi32(j), _mm_set1_epi32(51)), _mm_set1_epi32(-51));
    out.row = _mm_add_epi32(_mm_add_epi32(ji, _mm_set1_epi32(51)), _mm_slli_epi32(q, 7));
    return out;
}

// sin(k pi/2 + j/64 + h + hl) as hi + lo, from the rows e0..e3 of the four lanes.
//
// With (S, C) the row's pair, y = S cos H + C sin H for H = h + hl, |h| <= 2^-7:
// sin H = h + hl + h s, s = z (-1/3! + z (1/5! - z/7!)), z = h^2 (the next term is
// below 2^-74 of h); cos H = 1 + g, g = z (-1/2! + z (1/4! - z/6!)) - h hl (the next
// term is below 2^-71). |y| >= |S| / 2 and |y| >= |C h|. S + C h is summed exactly as a
// double-double (|S| >= 2 |C h| or S = 0, so one fast two-sum holds); the rest, S g
// below 2^-14 |y| and C (hl + h s) below 2^-16 |y| the largest, in double: g and s
// within 2^-51.4 of themselves and two roundings of the sum near 2^-14 |y| come to
// below 2^-64 |y| in all.
[[PIXLOOM_AVX2_FMA]] inline void Evaluate(__m256d h, __m256d hl, const double* e0, const double* e1,
                                          const double* e2, const double* e3, __m256d& hi, __m256d& lo) {
    const __m256d r0 = _mm256_load_pd(e0), r1 = _mm256_load_pd(e1);
    const __m256d r2 = _mm256_load_pd(e2), r3 = _mm256_load_pd(e3);
    const __m256d t0 = _mm256_unpacklo_pd(r0, r1), t1 = _mm256_unpackhi_pd(r0, r1);
    const __m256d t2 = _mm256_unpacklo_pd(r2, r3), t3 = _mm256_unpackhi_pd(r2, r3);
    const __m256d sHi = _mm256_permute2f128_pd(t0, t2, 0x20), cHi = _mm256_permute2f128_pd(t0, t2, 0x31);
    const __m256d sLo = _mm256_permute2f128_pd(t1, t3, 0x20), cLo = _mm256_permute2f128_pd(t1, t3, 0x31);

    const __m256d z = _mm256_mul_pd(h, h);
    const __m256d sinPart =
        _mm256_mul_pd(z, _mm256_fmadd_pd(_mm256_fmadd_pd(Broadcast(-1.0 / 5040), z, Broadcast(1.0 / 120)), z,
                                         Broadcast(-0x1.5555555555555p-3)));
    const __m256d cosPart =
        _mm256_fnmadd_pd(h, hl,
                         _mm256_mul_pd(z, _mm256_fmadd_pd(_mm256_fmadd_pd(Broadcast(-0x1.6c16c16c16c17p-10),
                                                                          z, Broadcast(0x1.5555555555555p-5)),
                                                          z, Broadcast(-0.5))));
    const __m256d p = _mm256_mul_pd(cHi, h);
    const __m256d pe = _mm256_fmsub_pd(cHi, h, p);
    const __m256d s = _mm256_add_pd(sHi, p);
    const __m256d se = _mm256_sub_pd(p, _mm256_sub_pd(s, sHi));
    // The tiny terms first, the two largest last.
    __m256d small = _mm256_add_pd(_mm256_add_pd(se, pe), sLo);
    small = _mm256_fmadd_pd(cLo, h, small);
    small = _mm256_fmadd_pd(cHi, _mm256_fmadd_pd(h, sinPart, hl), small);
    small = _mm256_fmadd_pd(sHi, cosPart, small);
    const __m256d yh = _mm256_add_pd(s, small);
    hi = yh;
    lo = _mm256_sub_pd(small, _mm256_sub_pd(yh, s));
}

// The library's sin x for the four lanes of x into y from Evaluate's hi + lo;
// returns the mask of lanes settled (see above). Zero arguments give themselves, as
// the library's sine does.
[[PIXLOOM_AVX2_FMA]] inline int Settle(__m256d x, __m256d hi, __m256d lo, int inRange, __m256d& y) {
    const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_C(0x7FFFFFFFFFFFFFFF)));
    const __m256i bits = _mm256_castpd_si256(_mm256_and_pd(hi, absMask));
    const __m256i exponent = _mm256_and_si256(bits, _mm256_set1_epi64x(INT64_C(0x7FF0000000000000)));
    const __m256d ulp = _mm256_mul_pd(_mm256_castsi256_pd(exponent), Broadcast(0x1p-52));
    // A power of two has a nearer neighbour below it; such lanes are rare and left to
    // the library.
    const __m256i fraction = _mm256_and_si256(bits, _mm256_set1_epi64x(INT64_C(0x000FFFFFFFFFFFFF)));
    const __m256d powerOfTwo = _mm256_castsi256_pd(_mm256_cmpeq_epi64(fraction, _mm256_setzero_si256()));
    const __m256d clear =
        _mm256_cmp_pd(_mm256_and_pd(lo, absMask), _mm256_mul_pd(ulp, Broadcast(0.5 - kGuard)), _CMP_LT_OQ);
    const __m256d zero = _mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_EQ_OQ);
    y = _mm256_blendv_pd(hi, x, zero);
    return (_mm256_movemask_pd(_mm256_andnot_pd(powerOfTwo, clear)) & inRange) | _mm256_movemask_pd(zero);
}

#undef PIXLOOM_AVX2_FMA

// For each mask of four lanes, the lanes it holds packed to the front: as pairs of
// 32-bit halves (for a permute of doubles) and as lane numbers.
struct LanePacking {
    alignas(32) int32_t halves[16][8];
    alignas(16) int32_t lanes[16][4];
};
constexpr LanePacking MakeLanePacking() {
    LanePacking t{};
    for (int m = 0; m < 16; ++m) {
        int k = 0;
        for (int j = 0; j < 4; ++j) {
            if (!(m >> j & 1)) continue;
            t.halves[m][2 * k] = 2 * j;
            t.halves[m][2 * k + 1] = 2 * j + 1;
            t.lanes[m][k] = j;
            ++k;
        }
    }
    return t;
}
constexpr LanePacking kLanePacking = MakeLanePacking();

// Group g of the n arguments at x: read in place, or from pad (the last, partial group
// padded with zeros).
[[gnu::target("avx2,fma"), gnu::always_inline]] inline __m256d Group(const double* x, int n, int g,
                                                                     const double* pad) {
    return 4 * g + 4 <= n ? _mm256_loadu_pd(x + 4 * g) : _mm256_load_pd(pad);
}

// The row in blocks of 256, each in passes (the reduction, the evaluation, the
// settling) that each carry a short chain of dependent steps for many lanes at once,
// without a branch on the outcome; then std::sin for the lanes left unsettled, whose
// arguments are kept aside as out may be x.
[[gnu::target("avx2,fma")]] void RowAvx2Fma(const double* x, double* out, int count) {
    constexpr int kBlock = 256;
    alignas(32) double h[kBlock], hl[kBlock], hi[kBlock], lo[kBlock];
    alignas(32) double pad[4], padOut[4], leftArguments[kBlock + 4];
    alignas(16) int32_t row[kBlock], leftPlaces[kBlock + 4];
    uint8_t inRange[kBlock / 4];
    for (int base = 0; base < count; base += kBlock) {
        const int n = count - base < kBlock ? count - base : kBlock;
        const int groups = (n + 3) / 4;
        const double* xb = x + base;
        double* ob = out + base;
        for (int j = 0; j < 4; ++j) pad[j] = 4 * (n / 4) + j < n ? xb[4 * (n / 4) + j] : 0.0;
        for (int g = 0; g < groups; ++g) {
            const Reduced r = Reduce(Group(xb, n, g, pad));
            inRange[g] = static_cast<uint8_t>(r.inRange);
            _mm256_store_pd(h + 4 * g, r.h);
            _mm256_store_pd(hl + 4 * g, r.hl);
            _mm_store_si128(reinterpret_cast<__m128i*>(row + 4 * g), r.row);
        }
        for (int g = 0; g < groups; ++g) {
            const int32_t* rg = row + 4 * g;
            __m256d hg, lg;
            Evaluate(_mm256_load_pd(h + 4 * g), _mm256_load_pd(hl + 4 * g), kRows.row[rg[0]],
                     kRows.row[rg[1]], kRows.row[rg[2]], kRows.row[rg[3]], hg, lg);
            _mm256_store_pd(hi + 4 * g, hg);
            _mm256_store_pd(lo + 4 * g, lg);
        }
        int left = 0;
        for (int g = 0; g < groups; ++g) {
            const __m256d xg = Group(xb, n, g, pad);
            __m256d y;
            const int unsettled =
                ~Settle(xg, _mm256_load_pd(hi + 4 * g), _mm256_load_pd(lo + 4 * g), inRange[g], y) & 0xF;
            const __m256i halves =
                _mm256_load_si256(reinterpret_cast<const __m256i*>(kLanePacking.halves[unsettled]));
            _mm256_storeu_pd(leftArguments + left,
                             _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(xg), halves)));
            const __m128i lanes =
                _mm_load_si128(reinterpret_cast<const __m128i*>(kLanePacking.lanes[unsettled]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(leftPlaces + left),
                             _mm_add_epi32(lanes, _mm_set1_epi32(4 * g)));
            left += std::popcount(static_cast<unsigned>(unsettled));
            if (4 * g + 4 <= n) {
                _mm256_storeu_pd(ob + 4 * g, y);
            } else {
                _mm256_store_pd(padOut, y);
                for (int j = 4 * g; j < n; ++j) ob[j] = padOut[j - 4 * g];
            }
        }
        for (int i = 0; i < left; ++i) ob[leftPlaces[i]] = std::sin(leftArguments[i]);
    }
}

#endif

}  // namespace

bool FmaAvailable() {
#if PIXLOOM_SINE_AVX2
    static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return available;
#else
    return false;
#endif
}

void SineRowOn(SinePath path, const double* x, double* out, int count) {
#if PIXLOOM_SINE_AVX2
    if (path == SinePath::Avx2Fma) {
        RowAvx2Fma(x, out, count);
        return;
    }
#endif
    (void)path;
    for (int i = 0; i < count; ++i) out[i] = std::sin(x[i]);
}

}  // namespace sine_detail

void SineRow(const double* x, double* out, int count) {
    using sine_detail::SinePath;
    sine_detail::SineRowOn(sine_detail::FmaAvailable() ? SinePath::Avx2Fma : SinePath::PerPoint, x, out,
                           count);
}

}  // namespace pixloom
