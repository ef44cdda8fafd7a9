// Rows computed on several cores and plotted in row order on the calling thread, for
// generators whose pixels depend only on their position: the picture is byte-identical
// to a single-core run and the abort check still runs after every row.
#pragma once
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
    // Fills row[c0 .. c1 - 1] of row r (row points at column 0); runs on several
    // threads at once, for pieces of rows in any order.
    std::function<void(int r, int c0, int c1, int16_t* row)> compute;
    // True when compute can only fill whole rows (c0 = 0, c1 = width).
    bool wholeRows = false;
    // Writes row r, on the calling thread, in row order.
    std::function<void(int r, const int16_t* row)> plot;
    // The image row that row 0 of the stream is, for the rows reported to the host.
    int firstRow = 0;
};

// Computes the rows ahead on the pool while the calling thread plots them in order,
// running AbortCheck after each row; an abort stops after that row, as in a
// single-threaded loop. A row wider than a piece is shared out in pieces, and while
// the calling thread waits for one it asks the host now and then whether a stop is
// waiting (Host::StopPending): if so the stop takes effect within that row, which is
// then not plotted. Small jobs stay on the calling thread. Returns the rows plotted.
int StreamRows(Program& p, const RowStream& rows);

// compute(row, out) fills out[0 .. width-1] with the palette indices of one row, or
// compute(row, c0, c1, out) fills out[c0 .. c1-1] of it (out then still points at
// column 0), which lets a very wide row be shared out and stopped within. It runs on
// several threads at once and must only read shared state. Each row comes out as
// PlotPixel would write it, in row order, followed by AbortCheck: the plot mode is
// applied on the computing threads (rows are read there before they are written), so
// the calling thread only stores the row and shows it. Returns the rows plotted.
template <typename Compute>
int GenerateRows(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width, int height,
                 Compute&& compute) {
    if (width <= 0 || height <= 0) return 0;
    // Without a buffer or a surface nothing is stored or shown: the rows need not be
    // computed, only checked as they would be.
    if (buffer == nullptr || surface == nullptr) {
        for (int r = 0; r < height; ++r)
            if (AbortCheck(p)) return r + 1;
        return height;
    }
    const GlobalSettings& g = p.settings;
    // Nothing to write to, or a plot mode that writes nothing: the rows still run.
    const bool writes = surface != nullptr && buffer != nullptr && g.PlotMode >= 0 && g.PlotMode < kPlotKinds;
    const size_t w = static_cast<size_t>(width);
    auto combine = [&](int r, int c0, int c1, int16_t* row) {
        if (!writes) return;
        NullSurface quiet;
        const uint8_t* old = buffer + static_cast<size_t>(r) * w;
        for (int c = c0; c < c1; ++c) {
            uint8_t cell = old[c];
            PlotPixel(g, &quiet, &cell, 0, 0, 0, 0, 1, 1, row[c]);
            row[c] = cell;
        }
    };
    RowStream s;
    s.width = width;
    s.height = height;
    if constexpr (std::is_invocable_v<Compute&, int, int, int, int16_t*>) {
        s.compute = [&](int r, int c0, int c1, int16_t* row) {
            compute(r, c0, c1, row);
            combine(r, c0, c1, row);
        };
    } else {
        s.compute = [&](int r, int, int, int16_t* row) {
            compute(r, row);
            combine(r, 0, width, row);
        };
        s.wholeRows = true;
    }
    s.plot = [&](int r, const int16_t* row) {
        if (!writes) return;
        uint8_t* cells = buffer + static_cast<size_t>(r) * w;
        for (size_t c = 0; c < w; ++c) cells[c] = static_cast<uint8_t>(row[c]);
        if (g.RealtimePlot && surface->ShowsPixels()) {
            surface->SetRowIndices(x0, y0 + height - 1 - r, cells, width);
        }
    };
    return StreamRows(p, s);
}

}  // namespace pixloom
