// Wave shapes and octave noise as the generators call them: once per pixel, walking
// an image row by row. Each iteration computes one row of 1024 pixels; the counter
// ns_per_call is the time of one call.
#include <benchmark/benchmark.h>

#include <cmath>

#include "waves/noise.h"
#include "waves/sine_row.h"
#include "waves/wave_shape.h"

namespace pixloom {
namespace {

constexpr int kWidth = 1024;

benchmark::Counter PerCall() {
    return benchmark::Counter(kWidth,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// FractalNoise(u * 2, v * 2) over a 1024 x 1024 grid, u = column / 1024, v = row / 1024.
void BM_FractalNoise(benchmark::State& state) {
    NoiseTables tables;
    SharedRandom random;
    InitNoise(tables, random, 12);
    const int octaves = static_cast<int>(state.range(0));
    int row = 0;
    for (auto _ : state) {
        const double v = static_cast<double>(row) / kWidth;
        double sum = 0.0;
        for (int column = 0; column < kWidth; ++column) {
            const double u = static_cast<double>(column) / kWidth;
            sum += FractalNoise(tables, octaves, u * 2, v * 2);
        }
        benchmark::DoNotOptimize(sum);
        row = (row + 1) & (kWidth - 1);
    }
    state.counters["ns_per_call"] = PerCall();
}
BENCHMARK(BM_FractalNoise)->ArgName("octaves")->Arg(1)->Arg(4)->Arg(8);

// The same grid a row at a time through FractalNoiseRow, by the path the processor
// takes, y = v * 2 + u * shear.
void NoiseRows(benchmark::State& state, double shear) {
    NoiseTables tables;
    SharedRandom random;
    InitNoise(tables, random, 12);
    const int octaves = static_cast<int>(state.range(0));
    double x[kWidth], y[kWidth], out[kWidth];
    int row = 0;
    for (auto _ : state) {
        const double v = static_cast<double>(row) / kWidth;
        for (int column = 0; column < kWidth; ++column) {
            const double u = static_cast<double>(column) / kWidth;
            x[column] = u * 2;
            y[column] = v * 2 + u * shear;
        }
        FractalNoiseRow(tables, octaves, x, y, out, kWidth);
        benchmark::DoNotOptimize(out);
        row = (row + 1) & (kWidth - 1);
    }
    state.counters["ns_per_call"] = PerCall();
}

// y is the same along a row, as most generators ask.
void BM_FractalNoiseRow(benchmark::State& state) { NoiseRows(state, 0.0); }
BENCHMARK(BM_FractalNoiseRow)->ArgName("octaves")->Arg(1)->Arg(4)->Arg(8);

// The grid sheared: neither coordinate is the same along a row, as where a generator
// warps its noise.
void BM_FractalNoiseRowSheared(benchmark::State& state) { NoiseRows(state, 0.5); }
BENCHMARK(BM_FractalNoiseRowSheared)->ArgName("octaves")->Arg(4);

// One wave shape per pixel, its type read afresh at every call as a generator reads
// the setting.
void BM_WaveShape(benchmark::State& state) {
    NoizeTable noize;
    SharedRandom random;
    BuildNoizeTable(noize, random, 20);
    volatile int type = static_cast<int>(state.range(0));
    for (auto _ : state) {
        double sum = 0.0;
        for (int column = 0; column < kWidth; ++column) {
            const double phase = static_cast<double>(column) * 0.0123 - 3.0;
            sum += WaveShape(type, noize, phase);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns_per_call"] = PerCall();
}
BENCHMARK(BM_WaveShape)->ArgName("type")->DenseRange(0, 10);

// The sines of a row of 1024 phases spread over several turns, as the wave generators
// take them: std::sin once per phase, then SineRow over the row by the path the
// processor takes.
void FillPhases(double* phase, int row) {
    for (int column = 0; column < kWidth; ++column)
        phase[column] = static_cast<double>(column) * 0.0123 - 3.0 + static_cast<double>(row) * 0.37;
}

void BM_Sine(benchmark::State& state) {
    double phase[kWidth], out[kWidth];
    int row = 0;
    for (auto _ : state) {
        FillPhases(phase, row);
        for (int column = 0; column < kWidth; ++column) out[column] = std::sin(phase[column]);
        benchmark::DoNotOptimize(out);
        row = (row + 1) & (kWidth - 1);
    }
    state.counters["ns_per_call"] = PerCall();
}
BENCHMARK(BM_Sine);

void BM_SineRow(benchmark::State& state) {
    double phase[kWidth], out[kWidth];
    int row = 0;
    for (auto _ : state) {
        FillPhases(phase, row);
        SineRow(phase, out, kWidth);
        benchmark::DoNotOptimize(out);
        row = (row + 1) & (kWidth - 1);
    }
    state.counters["ns_per_call"] = PerCall();
}
BENCHMARK(BM_SineRow);

void BM_BuildNoizeTable(benchmark::State& state) {
    NoizeTable noize;
    SharedRandom random;
    for (auto _ : state) {
        BuildNoizeTable(noize, random, 20);
        benchmark::DoNotOptimize(noize.range);
    }
}
BENCHMARK(BM_BuildNoizeTable);

void BM_InitNoise(benchmark::State& state) {
    NoiseTables tables;
    SharedRandom random;
    for (auto _ : state) {
        InitNoise(tables, random, 12);
        benchmark::DoNotOptimize(tables.slots[4095].constant);
    }
}
BENCHMARK(BM_InitNoise);

}  // namespace
}  // namespace pixloom

BENCHMARK_MAIN();
