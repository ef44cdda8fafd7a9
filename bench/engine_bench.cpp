// The write path of every generator: PlotPixel by plot mode, drawing at once to a
// surface that shows nothing. Each iteration plots one row of 320 pixels; the counter
// ns_per_call is the time of one call.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/plot_pixel.h"

namespace pixloom {
namespace {

void BM_PlotPixel(benchmark::State& state) {
    GlobalSettings g;
    g.PlotMode = static_cast<int16_t>(state.range(0));
    g.RealtimePlot = true;
    NullSurface null;
    Surface* surface = &null;
    benchmark::DoNotOptimize(surface);  // a surface the compiler cannot see through
    const int width = 320;
    const int height = 200;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 17);
    int row = 0;
    for (auto _ : state) {
        for (int column = 0; column < width; ++column) {
            const int16_t value = static_cast<int16_t>((column * 7 + row * 3) % 232);
            PlotPixel(g, surface, pixels.data(), 0, 0, column, row, height, width, value);
        }
        benchmark::ClobberMemory();
        if (++row == height) row = 0;
    }
    state.counters["ns_per_call"] = benchmark::Counter(
        width, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlotPixel)->ArgName("mode")->DenseRange(0, 6);

}  // namespace
}  // namespace pixloom

BENCHMARK_MAIN();
