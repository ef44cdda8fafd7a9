// A small pool of worker threads for generators whose pixels depend only on their
// position: rows are computed on several cores and plotted in row order on the
// calling thread, so the picture is byte-identical to a single-core run and the
// abort check still runs between rows.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/generation.h"
#include "engine/plot_pixel.h"
#include "engine/program.h"

namespace pixloom {

// Runs job(0) .. job(count - 1), spread over the pool, and waits for all of them.
void RunParallel(int count, const std::function<void(int)>& job);
// Worker threads in use (1 means everything runs on the calling thread).
int ParallelThreads();
// 0 chooses the number of cores; 1 turns the pool off.
void SetParallelThreads(int threads);

// compute(row, out) fills out[0 .. width-1] with the palette indices of one row; it
// runs on several threads at once and must only read shared state. Each row is then
// written with PlotPixel, in row order, followed by AbortCheck; an abort stops after
// that row, as in a single-threaded loop.
template <typename Compute>
void GenerateRows(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width, int height,
                  Compute&& compute) {
    if (width <= 0 || height <= 0) return;
    const int threads = ParallelThreads();
    const size_t w = static_cast<size_t>(width);
    const int batch = threads <= 1 || static_cast<int64_t>(width) * height < 16384 ? 1 : threads * 4;
    std::vector<int16_t> rows(w * static_cast<size_t>(batch));
    for (int first = 0; first < height; first += batch) {
        const int count = first + batch <= height ? batch : height - first;
        if (count == 1) {
            compute(first, rows.data());
        } else {
            RunParallel(count, [&](int i) { compute(first + i, rows.data() + w * static_cast<size_t>(i)); });
        }
        for (int i = 0; i < count; ++i) {
            const int16_t* out = rows.data() + w * static_cast<size_t>(i);
            const int r = first + i;
            for (int c = 0; c < width; ++c)
                PlotPixel(p.settings, surface, buffer, x0, y0, c, r, height, width, out[c]);
            if (AbortCheck(p)) return;
        }
    }
}

}  // namespace pixloom
