// Time per pixel of every function at 1024 x 1024 (or `--size=N`: N x N, or
// `--size=WxH`) with its defaults, on one core and with the row pool (on every
// processor, or `--threads=N`); the CPU time is the whole process's. To compare the
// two side by side, add --benchmark_enable_random_interleaving=true and
// --benchmark_repetitions. Parallel efficiency is the one-core time over threads x the
// pool's time. With --gaps the abort checks read the clock and max_gap_ms is the
// longest wait between two of them (the clock then adds to the times).
// `generators_bench --pictures DIR` writes each default picture as a grey PGM (top row
// first) instead, for looking at.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/function_list.h"
#include "program/generation.h"
#include "engine/headless_host.h"
#include "program/program.h"
#include "program/image_buffers.h"
#include "program/generate_rows.h"
#include "engine/surface.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

bool g_timeGaps = false;  // --gaps: read the clock at every abort check

// An abort check costs what pixloom-batch's does, the read of one flag, unless the
// gaps between checks are timed.
class QuietHost final : public HeadlessHost {
public:
    InputEvent TakeInput(AbortMode) override {
        if (!timing) return {};
        const auto now = std::chrono::steady_clock::now();
        maxGap = std::max(maxGap, now - last);
        last = now;
        return {};
    }
    // Starts timing the gaps between abort checks, with --gaps.
    void StartGaps() {
        if (!g_timeGaps) return;
        last = std::chrono::steady_clock::now();
        timing = true;
    }
    bool timing = false;
    std::chrono::steady_clock::time_point last{};
    std::chrono::steady_clock::duration maxGap{};
};

int g_width = 1024, g_height = 1024;
int g_poolThreads = 0;  // the pool's thread count: 0 for every processor

struct Case {
    std::string name;
    int function;                                           // CurrentFunction
    std::vector<std::pair<const char*, const char*>> keys;  // changed from the defaults
    bool pool = true;                                       // worth timing with the pool
};

// The filters work on a picture that is already there; the others draw their own.
bool IsFilter(int function) { return function >= kBlur; }

// Where a function is not timed with its defaults alone: other values (the default
// Count of Circles, 20, cannot be fitted with the default diameters), no pool run (it
// runs on one core), or a variant beside it ("Harmony/NoiseScale1").
struct Tuning {
    int function;
    const char* variant;  // nullptr: the function's own case
    std::vector<std::pair<const char*, const char*>> keys;
    bool pool = true;
};
const Tuning kTunings[] = {
    {kHarmony, "NoiseScale1", {{"Noise_Scale", "1"}}},
    {kCircles, nullptr, {{"Count", "13"}}},
    {kMeander, nullptr, {}, false},
    {kNoiz, "Static", {{"Static_Scale", "0.5"}}},
    {kPlasma, nullptr, {}, false},
    {kScramble, nullptr, {}, false},
    {kTrimEdges, nullptr, {}, false},
};

// Every function of the registry, by its list name without blanks or dashes, each
// followed by its variants.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const RegisteredFunction& f : RegisteredFunctions()) {
        std::string name;
        for (const char c : FunctionName(f.number))
            if (c != ' ' && c != '-') name += c;
        Case own{name, f.number, {}};
        std::vector<Case> variants;
        for (const Tuning& t : kTunings) {
            if (t.function != f.number) continue;
            if (t.variant)
                variants.push_back({name + "/" + t.variant, f.number, t.keys, t.pool});
            else
                own = {name, f.number, t.keys, t.pool};
        }
        cases.push_back(own);
        cases.insert(cases.end(), variants.begin(), variants.end());
    }
    return cases;
}
const std::vector<Case> kCases = Cases();

// A picture with gradients, edges and fine detail, nothing flat, for the filters.
std::vector<uint8_t> FilterInput(int width, int height) {
    std::vector<uint8_t> input(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            input[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)] =
                static_cast<uint8_t>(((c * 7 + r * 3) ^ (c * r >> 4)) % 232);
    return input;
}

// A program as at start-up, with the function opened and the image allocated.
struct Session {
    Session(const Case& k, int width, int height) : program(host) {
        program.settingsPath = "/dev/null";
        StartUp(program, 1);
        InstallModules(program);
        AllocateImage(program, width, height);
        OpenFunction(program, k.function);
        for (const auto& [key, value] : k.keys) program.Current()->SetByKey(program, key, value);
        if (IsFilter(k.function)) input = FilterInput(width, height);
    }
    void Prepare() {
        if (!input.empty()) std::memcpy(program.images.image.pixels.data(), input.data(), input.size());
    }
    QuietHost host;
    Program program;
    std::vector<uint8_t> input;
};

void BM_Generate(benchmark::State& state, const Case& k, int threads) {
    const int saved = ParallelThreads();
    SetParallelThreads(threads);
    {
        Session s(k, g_width, g_height);
        for (auto _ : state) {
            state.PauseTiming();
            s.Prepare();
            s.host.StartGaps();
            state.ResumeTiming();
            GenerateRequest(s.program);
            benchmark::DoNotOptimize(s.program.images.image.pixels.data());
            benchmark::ClobberMemory();
        }
        const double pixels = static_cast<double>(g_width) * g_height;
        state.counters["per_pixel"] = benchmark::Counter(
            pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        state.counters["threads"] = ParallelThreads();
        if (g_timeGaps)
            state.counters["max_gap_ms"] = std::chrono::duration<double, std::milli>(s.host.maxGap).count();
    }
    SetParallelThreads(saved);
}

void Register() {
    for (const Case& k : kCases) {
        benchmark::RegisterBenchmark((k.name + "/1core").c_str(), BM_Generate, k, 1)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
        if (k.pool)
            benchmark::RegisterBenchmark((k.name + "/pool").c_str(), BM_Generate, k, g_poolThreads)
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime()
                ->UseRealTime();
    }
}

int WritePictures(const std::string& dir) {
    for (const Case& k : kCases) {
        Session s(k, 320, 200);
        s.Prepare();
        GenerateRequest(s.program);
        const PixelBuffer& image = s.program.images.image;
        std::string name = k.name;
        for (char& c : name)
            if (c == '/') c = '_';
        const std::string path = dir + "/" + name + ".pgm";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::fprintf(f, "P5\n%d %d\n255\n", image.width, image.height);
        for (int r = image.height - 1; r >= 0; --r)
            std::fwrite(image.pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(image.width), 1,
                        static_cast<size_t>(image.width), f);
        std::fclose(f);
    }
    return 0;
}

}  // namespace
}  // namespace pixloom

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--pictures") == 0) return pixloom::WritePictures(argv[2]);
    for (int i = 1; i < argc;) {
        if (std::strncmp(argv[i], "--size=", 7) == 0) {
            // N or WxH
            const char* size = argv[i] + 7;
            char* rest = nullptr;
            pixloom::g_width = pixloom::g_height =
                std::max(static_cast<int>(std::strtol(size, &rest, 10)), 1);
            if (*rest == 'x') pixloom::g_height = std::max(std::atoi(rest + 1), 1);
        } else if (std::strncmp(argv[i], "--threads=", 10) == 0) {
            pixloom::g_poolThreads = std::max(std::atoi(argv[i] + 10), 0);
        } else if (std::strcmp(argv[i], "--gaps") == 0) {
            pixloom::g_timeGaps = true;
        } else {
            ++i;
            continue;
        }
        std::copy(argv + i + 1, argv + argc, argv + i);  // not for the benchmark library
        --argc;
    }
    pixloom::Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
