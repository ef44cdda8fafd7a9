#include "waves/sine_row.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PIXLOOM_SINE_AVX2 1
#endif

// How the four-lane sine settles a lane, and why its answer is the library's.
//
// Each lane computes sin(x) as an unevaluated sum hi + lo of two doubles whose distance
// from the true sine is below 2^-65 |sin x| (the bound is worked out beside each step
// below). The double nearest the true sine is then hi, unless the true sine may lie on
// the far side of the midpoint between hi and its neighbour: the lane is settled only
// when |lo| stays below (1/2 - kGuard) ulp(hi), so that the true sine keeps at least
// kGuard ulp (less 2^-12 ulp for the error above) away from that midpoint.
//
// The library's sine is not correctly rounded everywhere: about one argument in a
// thousand gets the other neighbour. Where that happens the true sine lies near a
// midpoint: over 10^9 arguments of the kinds the generators use (every scale from
// 2^-30 to 2^20, phases to 1100, near multiples of pi/4), no disagreement lay farther
// than 0.0155 ulp from it, and none farther than one ulp from the true sine. kGuard is
// 1/32 ulp, twice that distance; the lanes it leaves (about 6 %), and every argument
// outside 2^-30 <= |x| <= 2^20, call std::sin. A wider guard costs a std::sin call for
// each further 1/16 of the lanes.

namespace pixloom {
namespace sine_detail {
namespace {

#if PIXLOOM_SINE_AVX2

constexpr double kGuard = 1.0 / 32;
constexpr double kSmallest = 0x1p-30;
constexpr double kLargest = 0x1p20;

// pi / 2 in three parts: the first two are its first 106 bits, the third the next 53.
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kPio2Hi = 0x1.921fb54442d18p+0;
constexpr double kPio2Mid = 0x1.1a62633145c07p-54;
constexpr double kPio2Lo = -0x1.f1976b7ed8fbcp-110;

// The Taylor coefficients (-1)^(n/2) / n! as double-doubles (hi, lo) for n = 0..22.
constexpr double kCoefficient[23][2] = {
    {0x1p+0, 0.0},
    {0x1p+0, 0.0},
    {-0x1p-1, 0.0},
    {-0x1.5555555555555p-3, -0x1.5555555555555p-57},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},
    {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76},
    {-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {-0x1.93974a8c07c9dp-37, -0x1.05d6f8a2efd1fp-92},
    {-0x1.ae7f3e733b81fp-41, -0x1.1d8656b0ee8cbp-97},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {-0x1.6827863b97d97p-53, -0x1.eec01221a8b0bp-107},
    {-0x1.2f49b46814157p-57, -0x1.2650f61dbdcb4p-112},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {-0x1.0ce396db7f853p-70, 0x1.aebcdbd20331cp-124},
};

#define PIXLOOM_AVX2_FMA gnu::target("avx2,fma"), gnu::always_inline

[[PIXLOOM_AVX2_FMA]] inline __m256d Broadcast(double v) { return _mm256_set1_pd(v); }

// The tail c[first] + c[first + 2] z + ... + c[last] z^((last - first) / 2) in plain
// double, z = hi of r^2, as two interleaved Horner sums in z^2 to halve the chain.
template <int kFirst, int kLast>
[[PIXLOOM_AVX2_FMA]] inline __m256d Tail(__m256d z) {
    static_assert((kLast - kFirst) % 4 == 2, "an even number of terms");
    const __m256d z2 = _mm256_mul_pd(z, z);
    __m256d even = Broadcast(kCoefficient[kLast - 2][0]);
    __m256d odd = Broadcast(kCoefficient[kLast][0]);
    for (int n = kLast - 6; n >= kFirst; n -= 4) {
        even = _mm256_fmadd_pd(even, z2, Broadcast(kCoefficient[n][0]));
        odd = _mm256_fmadd_pd(odd, z2, Broadcast(kCoefficient[n + 2][0]));
    }
    return _mm256_fmadd_pd(odd, z, even);
}

// (ah, al) = c[n] + (zh, zl) * (ah, al) in double-double. |c[n]| is at least three times
// |z * a| at every step it is used for, so one fast two-sum keeps the sum's rounding
// error; the result is left unnormalised (|al| a few ulp of ah at most).
template <int n>
[[PIXLOOM_AVX2_FMA]] inline void Step(__m256d zh, __m256d zl, __m256d& ah, __m256d& al) {
    const __m256d p = _mm256_mul_pd(zh, ah);
    const __m256d c = Broadcast(kCoefficient[n][0]);
    const __m256d s = _mm256_add_pd(c, p);
    const __m256d e = _mm256_sub_pd(p, _mm256_sub_pd(s, c));
    // The low parts, the one that depends on the previous step's low part last.
    const __m256d pe = _mm256_fmadd_pd(zl, ah, _mm256_fmsub_pd(zh, ah, p));
    const __m256d small = _mm256_add_pd(_mm256_add_pd(e, Broadcast(kCoefficient[n][1])), pe);
    ah = s;
    al = _mm256_fmadd_pd(zh, al, small);
}

// sin r / r = 1 - z/3! + z^2/5! - ... for z = r^2 <= (pi/4)^2: the terms from z^3 on in
// double (they are below 2^-14 of the sum, so their rounding stays below 2^-66), the
// three leading ones in double-double. Truncated after z^10 (the next term is 2^-82).
[[PIXLOOM_AVX2_FMA]] inline void SinOverR(__m256d zh, __m256d zl, __m256d& ah, __m256d& al) {
    ah = Tail<7, 21>(zh);
    al = _mm256_setzero_pd();
    Step<5>(zh, zl, ah, al);
    Step<3>(zh, zl, ah, al);
    Step<1>(zh, zl, ah, al);
}

// cos r = 1 - z/2! + z^2/4! - ...: from z^4 on in double (below 2^-18 of the sum, the
// rounding below 2^-70), the four leading terms in double-double; truncated after z^11
// (the next term is 2^-87).
[[PIXLOOM_AVX2_FMA]] inline void CosR(__m256d zh, __m256d zl, __m256d& ah, __m256d& al) {
    ah = Tail<8, 22>(zh);
    al = _mm256_setzero_pd();
    Step<6>(zh, zl, ah, al);
    Step<4>(zh, zl, ah, al);
    Step<2>(zh, zl, ah, al);
    Step<0>(zh, zl, ah, al);
}

// x = k pi/2 + r for the four lanes of x, r as rh + rl; returns the mask of lanes in
// the range 2^-30 <= |x| <= 2^20, where sin x comes out within 2^-65 |sin x|.
[[PIXLOOM_AVX2_FMA]] inline int Reduce(__m256d x, __m256d& k, __m256d& rh, __m256d& rl) {
    const __m256d ax = _mm256_andnot_pd(Broadcast(-0.0), x);
    const int inRange = _mm256_movemask_pd(_mm256_and_pd(_mm256_cmp_pd(ax, Broadcast(kSmallest), _CMP_GE_OQ),
                                                         _mm256_cmp_pd(ax, Broadcast(kLargest), _CMP_LE_OQ)));
    // |k| < 2^20; r = x - k (Hi + Mid + Lo), |r| <= pi/4 (1 + 2^-30). x - k Hi is exact
    // (both are multiples of ulp(Hi) / 2 near one another and the difference is below
    // 1), k Mid is split exactly by the FMA, and what is lost is k times the part of
    // pi/2 beyond Lo plus the rounding of k Lo and of the small sum: below |k| 2^-157 <=
    // 2^-137 in all. Within the range no double lies nearer a multiple of pi/2 than
    // 2^-61, so that is below 2^-76 of |r|.
    k = _mm256_round_pd(_mm256_mul_pd(x, Broadcast(kTwoOverPi)),
                        _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256d t = _mm256_fnmadd_pd(k, Broadcast(kPio2Hi), x);
    const __m256d m = _mm256_mul_pd(k, Broadcast(kPio2Mid));
    const __m256d me = _mm256_fmsub_pd(k, Broadcast(kPio2Mid), m);
    const __m256d s = _mm256_sub_pd(t, m);
    const __m256d sb = _mm256_sub_pd(s, t);
    const __m256d se =
        _mm256_sub_pd(_mm256_sub_pd(t, _mm256_sub_pd(s, sb)), _mm256_add_pd(m, sb));  // t - m - s, exactly
    const __m256d small = _mm256_fnmadd_pd(k, Broadcast(kPio2Lo), _mm256_sub_pd(se, me));
    rh = _mm256_add_pd(s, small);
    rl = _mm256_sub_pd(small, _mm256_sub_pd(rh, s));
    return inRange;
}

// sin(k pi/2 + r) as hi + lo from Reduce's k and r, for the lanes of inRange.
[[PIXLOOM_AVX2_FMA]] inline void Evaluate(__m256d k, __m256d rh, __m256d rl, int inRange, __m256d& hi,
                                          __m256d& lo) {
    // z = r^2 to 2^-104 of itself (rl^2 is below that).
    const __m256d zh = _mm256_mul_pd(rh, rh);
    const __m256d zl = _mm256_fmadd_pd(_mm256_add_pd(rh, rh), rl, _mm256_fmsub_pd(rh, rh, zh));

    // The quadrant: odd k takes the cosine, k & 2 the sign.
    const __m256i q = _mm256_cvtepi32_epi64(_mm256_cvtpd_epi32(k));
    const __m256d odd = _mm256_castsi256_pd(
        _mm256_cmpeq_epi64(_mm256_and_si256(q, _mm256_set1_epi64x(1)), _mm256_set1_epi64x(1)));
    const __m256d negate =
        _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_and_si256(q, _mm256_set1_epi64x(2)), 62));
    const int oddLanes = _mm256_movemask_pd(odd) & inRange;

    __m256d yh = _mm256_setzero_pd(), yl = _mm256_setzero_pd();
    if (oddLanes != inRange) {
        __m256d ah, al;
        SinOverR(zh, zl, ah, al);
        const __m256d p = _mm256_mul_pd(rh, ah);
        const __m256d pe = _mm256_fmadd_pd(rh, al, _mm256_fmadd_pd(rl, ah, _mm256_fmsub_pd(rh, ah, p)));
        yh = _mm256_add_pd(p, pe);
        yl = _mm256_sub_pd(pe, _mm256_sub_pd(yh, p));
    }
    if (oddLanes != 0) {
        __m256d ah, al;
        CosR(zh, zl, ah, al);
        const __m256d ch = _mm256_add_pd(ah, al);
        const __m256d cl = _mm256_sub_pd(al, _mm256_sub_pd(ch, ah));
        if (oddLanes == inRange) {
            yh = ch;
            yl = cl;
        } else {
            yh = _mm256_blendv_pd(yh, ch, odd);
            yl = _mm256_blendv_pd(yl, cl, odd);
        }
    }
    hi = _mm256_xor_pd(yh, negate);
    lo = _mm256_xor_pd(yl, negate);
}

// sin x as hi + lo for the four lanes of x; returns the mask of lanes in range.
[[PIXLOOM_AVX2_FMA]] inline int Approximate(__m256d x, __m256d& hi, __m256d& lo) {
    __m256d k, rh, rl;
    const int inRange = Reduce(x, k, rh, rl);
    Evaluate(k, rh, rl, inRange, hi, lo);
    return inRange;
}

// The library's sin x for the four lanes of x into y from Approximate's hi + lo;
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

// Approximate and Settle in one.
[[PIXLOOM_AVX2_FMA]] inline int Sine4(__m256d x, __m256d& y) {
    __m256d hi, lo;
    const int inRange = Approximate(x, hi, lo);
    return Settle(x, hi, lo, inRange, y);
}

#undef PIXLOOM_AVX2_FMA

// The row in blocks of 128, each in passes (the reduction, the polynomials, the
// settling) that each carry a short chain of dependent steps for many lanes at once,
// without a branch on the outcome; then std::sin for the lanes left unsettled. The
// block's arguments are copied first, as out may be x.
[[gnu::target("avx2,fma")]] void RowAvx2Fma(const double* x, double* out, int count) {
    constexpr int kBlock = 256;
    alignas(32) double arguments[kBlock], k[kBlock], rh[kBlock], rl[kBlock], hi[kBlock], lo[kBlock];
    uint8_t inRange[kBlock / 4];
    int unsettled[kBlock + 4];
    for (int base = 0; base < count; base += kBlock) {
        const int n = count - base < kBlock ? count - base : kBlock;
        const int groups = (n + 3) / 4;
        int g = 0;
        for (; g < n / 4; ++g) _mm256_store_pd(arguments + 4 * g, _mm256_loadu_pd(x + base + 4 * g));
        for (int j = 4 * g; j < groups * 4; ++j) arguments[j] = j < n ? x[base + j] : 0.0;
        for (g = 0; g < groups; ++g) {
            __m256d kg, rhg, rlg;
            inRange[g] = static_cast<uint8_t>(Reduce(_mm256_load_pd(arguments + 4 * g), kg, rhg, rlg));
            _mm256_store_pd(k + 4 * g, kg);
            _mm256_store_pd(rh + 4 * g, rhg);
            _mm256_store_pd(rl + 4 * g, rlg);
        }
        for (g = 0; g < groups; ++g) {
            __m256d hg, lg;
            Evaluate(_mm256_load_pd(k + 4 * g), _mm256_load_pd(rh + 4 * g), _mm256_load_pd(rl + 4 * g),
                     inRange[g], hg, lg);
            _mm256_store_pd(hi + 4 * g, hg);
            _mm256_store_pd(lo + 4 * g, lg);
        }
        // The unsettled lanes' places are listed without a branch.
        int left = 0;
        for (g = 0; g < groups; ++g) {
            __m256d y;
            const int settled = Settle(_mm256_load_pd(arguments + 4 * g), _mm256_load_pd(hi + 4 * g),
                                       _mm256_load_pd(lo + 4 * g), inRange[g], y);
            _mm256_store_pd(hi + 4 * g, y);
            for (int j = 0; j < 4; ++j) {
                unsettled[left] = 4 * g + j;
                left += (~settled >> j) & 1;
            }
        }
        for (int i = 0; i < left; ++i) hi[unsettled[i]] = std::sin(arguments[unsettled[i]]);
        for (g = 0; g < n / 4; ++g) _mm256_storeu_pd(out + base + 4 * g, _mm256_load_pd(hi + 4 * g));
        for (int j = 4 * g; j < n; ++j) out[base + j] = hi[j];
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
