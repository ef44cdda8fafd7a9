// The Harmonic generators at 1024 x 1024 with their default parameters, full image
// into a surface that shows nothing: once on one core, once with the row pool.
//
//   harmonic_bench [benchmark options]
//   harmonic_bench --pictures DIR   writes a 320 x 200 PGM of each generator's
//                                   default picture into DIR and exits
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/generation.h"
#include "engine/program.h"
#include "engine/row_pool.h"
#include "engine/surface.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

// Times the generators by running GenerateRequest on a Program whose host shows nothing and asks
// nobody. The host answers each message with Ok, each question with no value, and hands out one
// NullSurface for both display and preview, so a run never waits for a user. A Session joins such
// a host to a prepared Program, and both the benchmarks and the picture writer start from one. The
// list of generators is registered first, then the benchmark library picks and runs the entries.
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

// With key left null the generator runs on its defaults alone.
struct Generator {
    const char* name;
    int function;  // CurrentFunction
    const char* key = nullptr;  // one parameter changed from its default, or none
    const char* value = nullptr;
};

constexpr Generator kGenerators[] = {
    {"CrossWaves", 2},
    {"Flow", 3},
    {"Harmony", 4},
    {"Harmony/NoiseScale1", 4, "Noise_Scale", "1"},
    {"HarmonyN", 5},
    {"Radial", 6},
    {"Flower", 7},
};

// A program as at start-up, with the generator opened and the image allocated.
struct Session {
    // The settings path is changed before StartUp so that a user's own settings cannot alter the
    // timings, and the fixed 1 makes each start alike. The key is set after OpenFunction because
    // Current() is then the generator just opened.
    Session(const Generator& g, int width, int height) : program(host) {
        program.settingsPath = "/dev/null";
        StartUp(program, 1);
        InstallModules(program);
        AllocateImage(program, width, height);
        OpenFunction(program, g.function);
        if (g.key) program.Current()->SetByKey(program, g.key, g.value);
    }
    // Must stay above program: members are built in this order, and program is built on host.
    QuietHost host;
    Program program;
};

// threads is 1 for one core or 0 for the pool. The count is a setting shared by the whole process,
// so the old one is put back at the end. Building the Session lies outside the timed loop.
void BM_Generate(benchmark::State& state, const Generator& g, int threads) {
    const int saved = ParallelThreads();
    SetParallelThreads(threads);
    Session s(g, 1024, 1024);
    for (auto _ : state) {
        GenerateRequest(s.program);
        benchmark::DoNotOptimize(s.program.images.image.pixels.data());
        benchmark::ClobberMemory();
    }
    const double pixels = 1024.0 * 1024.0;
    // The flags turn pixels per iteration into seconds per pixel: 1048576 pixels in 10.48576 ms
    // give 1e-8, or 10 ns.
    state.counters["per_pixel"] = benchmark::Counter(
        pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["threads"] = ParallelThreads();
    SetParallelThreads(saved);
}

void Register() {
    for (const Generator& g : kGenerators) {
        // Real time is used because the main thread's CPU time would leave out work done by the
        // pool's threads.
        benchmark::RegisterBenchmark((std::string(g.name) + "/1core").c_str(), BM_Generate, g, 1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string(g.name) + "/pool").c_str(), BM_Generate, g, 0)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

// Grey PGMs of the default pictures, top row first, for looking at.
int WritePictures(const std::string& dir) {
    for (const Generator& g : kGenerators) {
        Session s(g, 320, 200);
        GenerateRequest(s.program);
        const PixelBuffer& image = s.program.images.image;
        std::string name = g.name;
        // A slash would make fopen look for a folder, so "Harmony/NoiseScale1" becomes
        // Harmony_NoiseScale1.pgm.
        for (char& c : name)
            if (c == '/') c = '_';
        const std::string path = dir + "/" + name + ".pgm";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        // IndexScale is given as the PGM's white level, so pixel indices are written unscaled.
        std::fprintf(f, "P5\n%d %d\n%d\n", image.width, image.height,
                     static_cast<int>(s.program.settings.IndexScale));
        // Row 0 of the buffer is the bottom one, so at 320 x 200 writing starts at offset 199 *
        // 320 = 63680.
        for (int r = image.height - 1; r >= 0; --r)
            std::fwrite(image.pixels.data() + static_cast<size_t>(r) * image.width, 1,
                        static_cast<size_t>(image.width), f);
        std::fclose(f);
    }
    return 0;
}

}  // namespace
}  // namespace pixloom

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--pictures") == 0) return pixloom::WritePictures(argv[2]);
    pixloom::Register();
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the options it knows, so what is left is a mistake.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
