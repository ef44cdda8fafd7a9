// Rows of a generation on the program's pool: the row stream with the program's abort
// check, and the generators' shortcuts over it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/row_pool.h"
#include "program/generation.h"
#include "program/program.h"

namespace pixloom {

// Runs job(0) .. job(count - 1), spread over the program's pool, and waits for all.
inline void RunParallel(Program& p, int count, const std::function<void(int)>& job) {
    p.pool.ForEach(count, job);
}

// StreamRows on the program's pool, stopped by its abort check.
inline int StreamRows(Program& p, RowStream rows) {
    rows.aborted = [&p] { return AbortCheck(p); };
    rows.stopPending = [&p] { return p.host.StopPending(); };
    return StreamRows(p.pool, rows);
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
    return StreamRows(p, std::move(s));
}

}  // namespace pixloom
