// The five filters over a 1024 x 1024 picture with their default parameters, drawing
// at once to a surface that shows nothing. The figure to read is "per_pixel": seconds
// per pixel of the image. Blur, Emboss and Matrix 3 run once on one core and once on
// the row pool (threads:0 = one per core).
#include <benchmark/benchmark.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/function_list.h"
#include "engine/generation.h"
#include "engine/host.h"
#include "engine/program.h"
#include "engine/row_pool.h"
#include "engine/surface.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

class QuietHost : public Host {
public:
    MessageAnswer ShowMessage(std::string_view, std::string_view, MessageButtons, MessageIcon) override {
        return MessageAnswer::Ok;
    }
    Surface* OpenDisplay() override { return &surface; }
    Surface* PreviewSurface() override { return &surface; }
    std::optional<std::string> AskOpenFile(const FileQuestion&) override { return std::nullopt; }
    std::optional<std::string> AskSaveFile(const FileQuestion&) override { return std::nullopt; }
    std::optional<std::string> AskSetToSave(const std::vector<std::string>&) override { return std::nullopt; }
    std::optional<std::string> AskSetToLoad(const std::vector<std::string>&) override { return std::nullopt; }
    std::optional<int> AskNumber(std::string_view, std::string_view, int) override { return std::nullopt; }
    NullSurface surface;
};

constexpr int kSize = 1024;

void BM_Filter(benchmark::State& state, int function) {
    SetParallelThreads(static_cast<int>(state.range(0)));
    QuietHost host;
    Program p(host);
    p.settingsPath = "/dev/null";
    InstallModules(p);
    StartUp(p, 1);
    AllocateImage(p, kSize, kSize);
    // A picture with gradients, edges and fine detail, nothing flat.
    std::vector<uint8_t> input(static_cast<size_t>(kSize) * kSize);
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c)
            input[static_cast<size_t>(r) * kSize + static_cast<size_t>(c)] =
                static_cast<uint8_t>(((c * 7 + r * 3) ^ (c * r >> 4)) % 232);
    OpenFunction(p, function);
    FunctionModule* m = p.Current();
    uint8_t* pixels = p.images.image.data();
    p.settings.Generating = true;
    p.generationMode = AbortMode::Display;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(pixels, input.data(), input.size());
        state.ResumeTiming();
        m->Generate(p, &host.surface, pixels, 0, 0, kSize, kSize);
        benchmark::ClobberMemory();
    }
    state.counters["per_pixel"] = benchmark::Counter(
        static_cast<double>(kSize) * kSize, benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
    SetParallelThreads(0);
}

BENCHMARK_CAPTURE(BM_Filter, Blur, kBlur)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, Emboss, kEmboss)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, Matrix3, kMatrix3)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, Scramble, kScramble)->ArgName("threads")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, TrimEdges, kTrimEdges)->ArgName("threads")->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pixloom

BENCHMARK_MAIN();
