// Discs placed at random in the unit square, shared by Bubbles and Circles: the disc
// arrays, the outline an accepted disc shows while placement runs, and a per-row list
// of the discs that can reach a row, which lets rendering skip the others.
#pragma once
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/host.h"
#include "program/program.h"
#include "engine/surface.h"
#include "waves/wave_shape.h"

namespace pixloom {

// Centres and radii in units of the image (1.0 is its width along x, its height along y).
struct Discs {
    std::vector<double> x, y, r;
    int Count() const { return static_cast<int>(r.size()); }
    void Add(double cx, double cy, double radius) {
        x.push_back(cx);
        y.push_back(cy);
        r.push_back(radius);
    }
};

// Where placement draws its outlines: the surface and the buffer's place and size on it.
struct DiscCanvas {
    Surface* surface;
    int x0, y0, width, height;
};

// Makes room for `count` discs; false (and a message) when the memory cannot be had.
inline bool ReserveDiscs(Program& p, Discs& discs, int count) {
    const size_t n = count > 0 ? static_cast<size_t>(count) : 1;
    bool ok = n * 3 * sizeof(double) <= p.images.allocationLimit;
    if (ok) {
        try {
            discs.x.reserve(n);
            discs.y.reserve(n);
            discs.r.reserve(n);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (!ok) {
        Discs().x.swap(discs.x);
        Discs().y.swap(discs.y);
        Discs().r.swap(discs.r);
        p.host.ShowMessage("Memory allocation error", "Error", MessageButtons::Ok, MessageIcon::None);
    }
    return ok;
}

// The outline of an accepted disc, straight onto the surface in the colour whose red is
// ColorCount: 100 points, both axes scaled by the width so the outline stays round.
// It is never written into the image.
inline void DrawDiscOutline(const GlobalSettings& g, const DiscCanvas& canvas, double x, double y,
                            double gap) {
    if (canvas.surface == nullptr) return;
    const double w = canvas.width;
    const uint8_t red = static_cast<uint8_t>(g.ColorCount);
    for (int k = 0; k < 100; ++k) {
        const double a = k / 100.0 * kTwoPi;
        const double tx = w * (x + std::cos(a) * gap);
        const double ty = w * (y + std::sin(a) * gap);
        // Truncation toward zero lands in 0..W-1 exactly when -1 < t < W (NaN fails).
        if (!(tx > -1.0 && tx < w) || !(ty > -1.0 && ty < canvas.height)) continue;
        const int cx = static_cast<int>(tx), cy = static_cast<int>(ty);
        canvas.surface->SetPixelRgb(canvas.x0 + cx, canvas.y0 + canvas.height - 1 - cy, red, 0, 0);
    }
}

// A disc that may cover some pixel of a row, with the columns it may reach.
struct RowDisc {
    int index;
    int first, last;
};

// The discs that may cover a pixel (c / width, v) for some column c, in index order.
// A disc covers a pixel when its radius exceeds the computed distance; the bounds here
// are wider than that test by a margin far above rounding, so a disc left out never
// covers a pixel of the row and a search over this list finds what a search over
// every disc finds.
inline void DiscsNearRow(const Discs& discs, double v, int width, std::vector<RowDisc>& out) {
    out.clear();
    const double w = width;
    for (int j = 0; j < discs.Count(); ++j) {
        const double r = discs.r[static_cast<size_t>(j)];
        if (!(r > 0.0)) continue;  // covers nothing (distances are never negative)
        const double dy = v - discs.y[static_cast<size_t>(j)];
        const double t = r * r * (1.0 + 1e-6) - dy * dy;
        if (t < 0.0) continue;
        const double half = std::sqrt(t) + r * 1e-6;
        const double x = discs.x[static_cast<size_t>(j)];
        double lo = std::floor(w * (x - half)) - 1.0;
        double hi = std::ceil(w * (x + half)) + 1.0;
        if (!(lo >= 0.0)) lo = 0.0;  // also NaN
        if (!(hi <= w - 1.0)) hi = w - 1.0;
        if (lo > hi) continue;
        out.push_back({j, static_cast<int>(lo), static_cast<int>(hi)});
    }
}

inline double DiscDistance(const Discs& discs, int j, double u, double v) {
    const double dx = u - discs.x[static_cast<size_t>(j)];
    const double dy = v - discs.y[static_cast<size_t>(j)];
    return std::sqrt(dx * dx + dy * dy);
}

// For columns first..last of a row at v (u[i] their positions): where disc j covers
// the pixel nearer than best[i], best[i] becomes its distance and nearest[i] j, the
// distance as DiscDistance() computes it (in two lanes at once where there is SSE2).
inline void NearestAlongRow(const Discs& discs, int j, double v, const double* u, int first, int last,
                            double* best, int64_t* nearest) {
    const double x = discs.x[static_cast<size_t>(j)];
    const double dy = v - discs.y[static_cast<size_t>(j)];
    const double dy2 = dy * dy;
    const double r = discs.r[static_cast<size_t>(j)];
    int i = first;
#if defined(__SSE2__)
    const __m128d vx = _mm_set1_pd(x), vdy2 = _mm_set1_pd(dy2), vr = _mm_set1_pd(r);
    const __m128i vj = _mm_set1_epi64x(j);
    for (; i + 1 <= last; i += 2) {
        const __m128d dx = _mm_sub_pd(_mm_loadu_pd(u + i), vx);
        const __m128d d = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), vdy2));
        const __m128d b = _mm_loadu_pd(best + i);
        const __m128d closer = _mm_and_pd(_mm_cmplt_pd(d, vr), _mm_cmplt_pd(d, b));
        const __m128i mask = _mm_castpd_si128(closer);
        __m128i* k = reinterpret_cast<__m128i*>(nearest + i);
        _mm_storeu_pd(best + i, _mm_or_pd(_mm_and_pd(closer, d), _mm_andnot_pd(closer, b)));
        _mm_storeu_si128(k,
                         _mm_or_si128(_mm_and_si128(mask, vj), _mm_andnot_si128(mask, _mm_loadu_si128(k))));
    }
#endif
    for (; i <= last; ++i) {
        const double dx = u[i] - x;
        const double d = std::sqrt(dx * dx + dy2);
        if (r > d && d < best[i]) {
            best[i] = d;
            nearest[i] = j;
        }
    }
}

// Circles' rendering walks the pixels row by row from row 0 and column 0, each first
// trying the disc remembered from the pixel before it, then the first covering disc.
struct CirclesWalk {
    CirclesWalk(const Discs& d, int width, int height) : discs(d), w(width), h(height) {}
    const Discs& discs;
    int w, h;
    std::vector<RowDisc> near;  // the discs that can reach row `row`
    int row = -1;
    double v = 0;

    void Row(int r) {
        if (r == row) return;
        row = r;
        v = static_cast<double>(r) / h;
        DiscsNearRow(discs, v, w, near);
    }
    // The disc remembered after pixel (c, row) when `remembered` was before it, and
    // the distance to its centre: the remembered disc if it covers the pixel, else
    // the first in index order that does, else none (-1).
    int Step(int remembered, int c, double& d) const {
        const double u = static_cast<double>(c) / w;
        if (remembered >= 0) {
            d = DiscDistance(discs, remembered, u, v);
            if (discs.r[static_cast<size_t>(remembered)] > d) return remembered;
        }
        for (const RowDisc& n : near) {
            if (c < n.first || c > n.last) continue;
            d = DiscDistance(discs, n.index, u, v);
            if (discs.r[static_cast<size_t>(n.index)] > d) return n.index;
        }
        return -1;
    }
    // How many discs cover pixel (c, row), and the first of them in index order.
    int Covering(int c, int& first) const {
        const double u = static_cast<double>(c) / w;
        int n = 0;
        first = -1;
        for (const RowDisc& k : near) {
            if (c < k.first || c > k.last) continue;
            if (discs.r[static_cast<size_t>(k.index)] > DiscDistance(discs, k.index, u, v)) {
                if (n++ == 0) first = k.index;
            }
        }
        return n;
    }
    // The disc remembered before pixel (c, r). After a pixel that no disc or a single
    // disc covers, that is what is remembered, whatever came before; only where
    // discs overlap (which placement avoids, up to rounding at the rims) does the
    // walk have to go further back, and then forward again.
    int RememberedBefore(int c, int r) {
        int qc = c, qr = r, remembered = -1;
        while (true) {
            if (--qc < 0) {
                qc = w - 1;
                if (--qr < 0) break;  // before the first pixel: none
            }
            Row(qr);
            int first;
            const int n = Covering(qc, first);
            if (n <= 1) {
                remembered = first;
                break;
            }
        }
        // Forward from there to the pixel before (c, r).
        if (qr < 0) {
            qr = 0;
            qc = -1;
        }
        while (true) {
            if (++qc >= w) {
                qc = 0;
                ++qr;
            }
            if (qr > r || (qr == r && qc >= c)) break;
            Row(qr);
            double d;
            remembered = Step(remembered, qc, d);
        }
        return remembered;
    }
};

// Placement as Bubbles and Circles run it (defined in their files): seeds the shared
// generator, places up to `count` discs (at least the first) and draws the outlines.
// AbortCheck runs after every candidate; an abort ends placement with the discs so far.
void PlaceBubbles(Program& p, const DiscCanvas& canvas, int16_t seed, int count, double diameter,
                  double overlap, Discs& discs);
void PlaceCircles(Program& p, const DiscCanvas& canvas, int16_t seed, int count, double maxDiam,
                  double minDiam, Discs& discs);

}  // namespace pixloom
