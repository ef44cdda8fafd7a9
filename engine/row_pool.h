// Rows computed on several cores and plotted in row order on the calling thread, for
// generators whose pixels depend only on their position: the picture is byte-identical
// to a single-core run and the abort check still runs after every row.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "engine/plot_pixel.h"
#include "engine/worker_pool.h"

namespace pixloom {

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
    // The abort check, run on the calling thread after each plotted row: true stops.
    std::function<bool()> aborted;
    // Whether a stop is waiting (Host::StopPending), asked now and then while the
    // calling thread waits for a row; when true, aborted decides.
    std::function<bool()> stopPending;
};

// Computes the rows on the pool, writing them ahead into the picture, while the
// calling thread takes them in order, running the abort check after each row; an abort stops
// after that row, and every row written ahead of it gets its old cells back, so the
// picture is what a single-threaded loop would have left. A row wider than a piece is
// shared out in pieces, and while the calling thread waits for one it asks the host
// now and then whether a stop is waiting (stopPending): if so the stop takes
// effect within that row, which is then not plotted. Small jobs stay on the calling
// thread. Returns the rows plotted.
int StreamRows(WorkerPool& pool, const RowStream& rows);

// Stores values[c0 .. c1 - 1] into row[c0 .. c1 - 1] as PlotPixel would, over the
// cells there, for a plot mode that is one of the modes.
// A step of one cell that the compiler knows of.
using OneCell = std::integral_constant<size_t, 1>;

// out[i * outStep] = values[i] clamped to 0 .. top, for i < n. The values never lie in
// the picture: said so (restrict), the compiler need not fear that a stored cell
// changes a value still to be read, and clamps many at a time.
template <typename OutStep>
void ClampCells(const int16_t* __restrict values, uint8_t* __restrict out, OutStep outStep, size_t n,
                int16_t top) {
    // In 16 bits throughout, a lane's maximum and minimum; sixteen at a time, a count
    // the compiler sees needs no remainder, then the rest one by one.
    const auto clamp = [top](int16_t v) {
        v = v < 0 ? int16_t{0} : v;
        return static_cast<uint8_t>(v > top ? top : v);
    };
    constexpr size_t kGroup = 16;
    size_t i = 0;
    for (; i + kGroup <= n; i += kGroup)
        for (size_t j = i; j < i + kGroup; ++j) out[j * outStep] = clamp(values[j]);
    for (; i < n; ++i) out[i * outStep] = clamp(values[i]);
}

// out[i * outStep] = values[i] combined by PlotMode with old[i * oldStep], for i < n
// (old may be out itself).
template <typename OldStep, typename OutStep>
void CombineCells(const GlobalSettings& g, const int16_t* values, const uint8_t* old, OldStep oldStep,
                  uint8_t* out, OutStep outStep, size_t n) {
    if (g.PlotMode == 0) {  // the old cell does not count: a clamp, done many at a time
        ClampCells(values, out, outStep, n, Wrap16(g.ColorCount - 1));
        return;
    }
    for (size_t i = 0; i < n; ++i)
        out[i * outStep] = static_cast<uint8_t>(CombinePixel(g, old[i * oldStep], values[i]));
}

inline void CombineRow(const GlobalSettings& g, uint8_t* row, const int16_t* values, int c0, int c1) {
    if (c1 > c0)
        CombineCells(g, values + c0, row + c0, OneCell{}, row + c0, OneCell{}, static_cast<size_t>(c1 - c0));
}

}  // namespace pixloom
