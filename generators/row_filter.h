// The row loop shared by the neighbourhood filters (Blur, Emboss, Matrix 3).
//
// Each output row r is computed from the unfiltered rows r - 1, r and r + 1: the
// values those rows held before this run rewrote them. Each finished row is combined
// with its old pixels by PlotMode, as PlotPixel would, and followed by the abort check.
//
// The rows are copied once, unfiltered, and then streamed: computed and stored on the
// computing threads (or this one alone), shown in order on this one. When that copy
// cannot be had, a sliding window keeps copies of the rows taken just before they are
// written, three rows wide and one row at a time if need be. Since an output
// row depends only on unfiltered rows and the old pixel it combines with is the
// unfiltered one too, the picture is byte-identical either way, and an abort leaves
// exactly the rows a one-at-a-time loop would have left.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "program/generation.h"
#include "engine/plot_pixel.h"
#include "program/program.h"
#include "program/generate_rows.h"

namespace pixloom {

namespace row_filter_detail {

// A block of bytes within the program's allocation limit, or false.
template <typename T>
bool Reserve(const Program& p, std::vector<T>& block, size_t count) {
    if (count > p.images.allocationLimit / sizeof(T)) return false;
    try {
        block.assign(count, T{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The unfiltered rows copied once, then the rows streamed over the pool (computed, combined by PlotMode and stored there, shown here in order, with the
// abort check after each). False, having done nothing, when the copy cannot be had.
template <typename Compute>
bool StreamFilter(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width, int height,
                  int firstRow, int lastRow, int firstColumn, int lastColumn, Compute& compute) {
    const size_t w = static_cast<size_t>(width);
    const int low = std::max(firstRow - 1, 0), high = std::min(lastRow + 1, height - 1);
    std::vector<uint8_t> copy;
    if (!Reserve(p, copy, w * static_cast<size_t>(high - low + 1))) return false;
    const GlobalSettings& g = p.settings;
    // Nothing to show on, or a plot mode that writes nothing: the rows are only checked.
    const bool writes = surface != nullptr && g.PlotMode >= 0 && g.PlotMode < kPlotKinds;
    if (!writes) {
        CheckRows(p, firstRow, lastRow - firstRow + 1, true);
        return true;
    }
    p.pool.Copy(copy.data(), buffer + static_cast<size_t>(low) * w, copy.size());
    auto unfiltered = [&](int r) -> const uint8_t* {
        return r < 0 || r >= height ? nullptr : copy.data() + static_cast<size_t>(r - low) * w;
    };
    RowStream s;
    s.width = width;
    s.height = lastRow - firstRow + 1;
    s.wholeRows = true;
    s.cells = [&](int i) { return buffer + static_cast<size_t>(firstRow + i) * w; };
    s.compute = [&](int i, int, int, uint8_t* row, int16_t* values) {
        const int r = firstRow + i;
        compute(r, unfiltered(r - 1), unfiltered(r), unfiltered(r + 1), values);
        CombineRow(g, row, values, firstColumn, lastColumn + 1);  // over the unfiltered cells
    };
    const FinishedRows shown(g.RealtimePlot && surface->ShowsPixels(), surface, buffer, x0, y0, width,
                             height);
    s.plotted = [&](int i) {
        const int r = firstRow + i;
        shown.Show(r, firstColumn, lastColumn + 1);
        ReportRows(p, r, r);
    };
    StreamRows(p, s);
    return true;
}

}  // namespace row_filter_detail

// Filters rows firstRow..lastRow (ascending, within 0..height-1), writing columns
// firstColumn..lastColumn of each. compute(r, below, row, above, out) fills
// out[firstColumn..lastColumn] from the unfiltered rows r - 1, r and r + 1 (below
// or above is nullptr where that row lies outside the image); it may run on several
// threads at once and must only read. Returns false, having written nothing, when
// the row copies cannot be had; the caller tells the user.
template <typename Compute>
bool FilterRows(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width, int height,
                int firstRow, int lastRow, int firstColumn, int lastColumn, Compute&& compute) {
    using row_filter_detail::Reserve;
    if (firstRow > lastRow || firstColumn > lastColumn) return true;
    const size_t w = static_cast<size_t>(width);
    // The rows are streamed, on one thread as on many (which keeps a small job on this
    // thread); the window below serves when the copy of the rows cannot be had.
    if (row_filter_detail::StreamFilter(p, surface, buffer, x0, y0, width, height, firstRow, lastRow,
                                        firstColumn, lastColumn, compute))
        return true;
    const int threads = ParallelThreads();
    int batch = threads <= 1 ? 1 : threads * 4;

    // window row i holds the unfiltered image row base + i, base = first - 1.
    std::vector<uint8_t> window;
    std::vector<int16_t> out;
    while (!Reserve(p, window, w * static_cast<size_t>(batch + 2)) ||
           !Reserve(p, out, w * static_cast<size_t>(batch))) {
        if (batch == 1) return false;
        batch = 1;  // fall back to the narrow window before giving up
    }
    auto imageRow = [&](int r) { return buffer + static_cast<size_t>(r) * w; };
    auto windowRow = [&](int i) { return window.data() + static_cast<size_t>(i) * w; };

    int previousCount = 0;
    for (int first = firstRow; first <= lastRow; first += previousCount) {
        const int count = std::min(batch, lastRow - first + 1);
        const int base = first - 1;
        if (first == firstRow) {
            if (base >= 0) std::memcpy(windowRow(0), imageRow(base), w);  // not written yet
        } else {
            // Row first - 1 was copied by the batch before, before it was written.
            std::memmove(windowRow(0), windowRow(previousCount), w);
        }
        const int top = std::min(first + count, height - 1);
        for (int r = first; r <= top; ++r) std::memcpy(windowRow(r - base), imageRow(r), w);

        auto one = [&](int i) {
            const int r = first + i;
            const uint8_t* below = r - 1 >= 0 ? windowRow(r - 1 - base) : nullptr;
            const uint8_t* above = r + 1 < height ? windowRow(r + 1 - base) : nullptr;
            compute(r, below, windowRow(r - base), above, out.data() + w * static_cast<size_t>(i));
        };
        if (count == 1)
            one(0);
        else
            RunParallel(p, count, one);

        for (int i = 0; i < count; ++i) {
            const int16_t* values = out.data() + w * static_cast<size_t>(i);
            const int r = first + i;
            for (int c = firstColumn; c <= lastColumn; ++c)
                PlotPixel(p.settings, surface, buffer, x0, y0, c, r, height, width, values[c]);
            ReportRows(p, r, r);
            if (AbortCheck(p)) return true;
        }
        previousCount = count;
    }
    return true;
}

#if defined(__SSE2__)
// Eight bytes from p as 16-bit lanes.
inline __m128i LoadBytes16(const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}

// m < 0 ? 0 : (m > top ? top : m) in each 16-bit lane, for top >= 0.
inline __m128i ClampIndex(__m128i m, __m128i top) {
    return _mm_min_epi16(_mm_max_epi16(m, _mm_setzero_si128()), top);
}
#endif

// What a filter shows when its row copies cannot be had; the image stays as it was.
inline void ReportNoRowMemory(Program& p) {
    p.host.ShowMessage("Not enough memory to run this filter; the image was not changed", "Error",
                       MessageButtons::Ok, MessageIcon::None);
}

}  // namespace pixloom
