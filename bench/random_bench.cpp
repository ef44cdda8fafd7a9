// Bubbles, Circles, Cuts, Meander, Noiz and Noiz2 at 1024 x 1024 with their default
// parameters, full image into a surface that shows nothing: once on one core, once with
// the row pool (which only the rendering passes of Bubbles, Noiz and Noiz2 use).
// Circles runs with Count 13: its default 20 discs never fit with Seed 213, and that
// placement runs until it is stopped.
//
//   random_bench [benchmark options]
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/generation.h"
#include "engine/program.h"
#include "engine/row_pool.h"
#include "engine/surface.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

class QuietHost final : public Host {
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

struct Generator {
    const char* name;
    int function;  // CurrentFunction
    std::vector<std::pair<const char*, const char*>> keys;  // changed from the defaults
};

const Generator kGenerators[] = {
    {"Bubbles", 16, {}},
    {"Circles", 17, {{"Count", "13"}}},
    {"Cuts", 18, {}},
    {"Meander", 19, {}},
    {"Noiz", 20, {}},
    {"NoizStatic", 20, {{"Static_Scale", "0.5"}}},
    {"Noiz2", 21, {}},
};

void BM_Generate(benchmark::State& state, const Generator& g, int threads) {
    const int saved = ParallelThreads();
    SetParallelThreads(threads);
    QuietHost host;
    Program program(host);
    program.settingsPath = "/dev/null";
    StartUp(program, 1);
    InstallModules(program);
    AllocateImage(program, 1024, 1024);
    OpenFunction(program, g.function);
    for (const auto& [key, value] : g.keys) program.Current()->SetByKey(program, key, value);
    for (auto _ : state) {
        GenerateRequest(program);
        benchmark::DoNotOptimize(program.images.image.pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_pixel"] = benchmark::Counter(
        1024.0 * 1024.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["threads"] = ParallelThreads();
    SetParallelThreads(saved);
}

void Register() {
    for (const Generator& g : kGenerators) {
        benchmark::RegisterBenchmark((std::string(g.name) + "/1core").c_str(), BM_Generate, g, 1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string(g.name) + "/pool").c_str(), BM_Generate, g, 0)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

}  // namespace
}  // namespace pixloom

int main(int argc, char** argv) {
    pixloom::Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
