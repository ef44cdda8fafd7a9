// Rows computed on several cores and plotted in row order on the calling thread, for
// generators whose pixels depend only on their position: the picture is byte-identical
// to a single-core run and the abort check still runs after every row.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "engine/generation.h"
#include "engine/plot_pixel.h"
#include "engine/program.h"
#include "engine/worker_pool.h"

namespace pixloom {

// Runs job(0) .. job(count - 1), spread over the program's pool, and waits for all.
inline void RunParallel(Program& p, int count, const std::function<void(int)>& job) {
    p.pool.ForEach(count, job);
}

// The rows of one generation, as StreamRows takes them.
struct RowStream {
    int width = 0, height = 0;
    // Where the width cells of row r lie in the picture.
    std::function<uint8_t*(int r)> cells;
    // Computes cells c0 .. c1 - 1 of row r and writes them into row (which points at
    // its column 0); values is room for width numbers that only this thread uses. Runs
    // on several threads at once, for pieces of rows in any order, and must read only
    // shared state and the cells it writes.
    std::function<void(int r, int c0, int c1, uint8_t* row, int16_t* values)> compute;
    // True when compute can only fill whole rows (c0 = 0, c1 = width).
    bool wholeRows = false;
    // Runs on the calling thread for each row once it is written, in row order, before
    // the abort check: shows and reports the row.
    std::function<void(int r)> plotted;
};

// Computes the rows on the pool, writing them ahead into the picture, while the
// calling thread takes them in order, running AbortCheck after each row; an abort stops
// after that row, and every row written ahead of it gets its old cells back, so the
// picture is what a single-threaded loop would have left. A row wider than a piece is
// shared out in pieces, and while the calling thread waits for one it asks the host
// now and then whether a stop is waiting (Host::StopPending): if so the stop takes
// effect within that row, which is then not plotted. Small jobs stay on the calling
// thread. Returns the rows plotted.
int StreamRows(Program& p, const RowStream& rows);

// Stores values[c0 .. c1 - 1] into row[c0 .. c1 - 1] as PlotPixel would, over the
// cells there, for a plot mode that is one of the modes.
// A step of one cell that the compiler knows of.
using OneCell = std::integral_constant<size_t, 1>;

// out[i * outStep] = values[i] combined by PlotMode with old[i * oldStep], for i < n
// (old may be out itself).
template <typename OldStep, typename OutStep>
void CombineCells(const GlobalSettings& g, const int16_t* values, const uint8_t* old, OldStep oldStep,
                  uint8_t* out, OutStep outStep, size_t n) {
    if (g.PlotMode == 0) {  // the old cell does not count: a clamp, done many at a time
        const int top = Wrap16(g.ColorCount - 1);
        for (size_t i = 0; i < n; ++i) {
            const int v = values[i];
            out[i * outStep] = static_cast<uint8_t>(v < 0 ? 0 : (v > top ? top : v));
        }
        return;
    }
    for (size_t i = 0; i < n; ++i)
        out[i * outStep] = static_cast<uint8_t>(CombinePixel(g, old[i * oldStep], values[i]));
}

inline void CombineRow(const GlobalSettings& g, uint8_t* row, const int16_t* values, int c0, int c1) {
    if (c1 > c0)
        CombineCells(g, values + c0, row + c0, OneCell{}, row + c0, OneCell{}, static_cast<size_t>(c1 - c0));
}

// Rows first .. first + count - 1 that write nothing: only reported (when report) and
// checked, as they would be. Returns the rows checked.
inline int CheckRows(Program& p, int first, int count, bool report) {
    for (int i = 0; i < count; ++i) {
        if (report) ReportRows(p, first + i, first + i);
        if (AbortCheck(p)) return i + 1;
    }
    return count;
}

// compute(row, out) fills out[0 .. width-1] with the palette indices of one row, or
// compute(row, c0, c1, out) fills out[c0 .. c1-1] of it (out then still points at
// column 0), which lets a very wide row be shared out and stopped within. It runs on
// several threads at once and must only read shared state. Each row comes out as
// PlotPixel would write it, in row order, followed by AbortCheck; the computing threads
// store the rows, so the calling thread only shows them. Returns the rows plotted.
template <typename Compute>
int GenerateRows(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width, int height,
                 Compute&& compute) {
    if (width <= 0 || height <= 0) return 0;
    // Without a buffer or a surface nothing is stored or shown: the rows need not be
    // computed, only checked as they would be; nor in a plot mode that writes nothing.
    if (buffer == nullptr || surface == nullptr) return CheckRows(p, 0, height, false);
    const GlobalSettings& g = p.settings;
    if (g.PlotMode < 0 || g.PlotMode >= kPlotKinds) return CheckRows(p, 0, height, true);
    const size_t w = static_cast<size_t>(width);
    RowStream s;
    s.width = width;
    s.height = height;
    s.cells = [&](int r) { return buffer + static_cast<size_t>(r) * w; };
    if constexpr (std::is_invocable_v<Compute&, int, int, int, int16_t*>) {
        s.compute = [&](int r, int c0, int c1, uint8_t* row, int16_t* values) {
            compute(r, c0, c1, values);
            CombineRow(g, row, values, c0, c1);
        };
    } else {
        s.compute = [&](int r, int, int, uint8_t* row, int16_t* values) {
            compute(r, values);
            CombineRow(g, row, values, 0, width);
        };
        s.wholeRows = true;
    }
    const FinishedRows shown(g.RealtimePlot && surface->ShowsPixels(), surface, buffer, x0, y0, width,
                             height);
    s.plotted = [&](int r) {
        shown.Show(r, 0, width);
        ReportRows(p, r, r);
    };
    return StreamRows(p, s);
}

}  // namespace pixloom
