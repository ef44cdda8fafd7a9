// The desktop program's speed: a 128 x 128 preview of every function from the button
// to the painted picture; a 1024 x 1024 generation into the display window with and
// without Realtime Plot; one colour-cycling frame at 1024 x 1024 (the table changed and
// the display window repainted). Runs on the offscreen platform unless QT_QPA_PLATFORM
// names another (an X server gives the figures with the copy to the screen).
#include "engine/function_list.h"
#include "program/generation.h"
#include "program/program.h"
#include "program/image_buffers.h"
#include "generators/registry.h"
#include "palette/palette_table.h"
#include "shell/display_window.h"
#include "shell/layout_units.h"
#include "shell/main_window.h"
#include "shell/qt_host.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollArea>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace pixloom::shell {
namespace {

struct Desktop {
    Desktop() {
        host.dialogs.showAbout = [](QWidget*) {};
        host.dialogs.showMessage = [](QWidget*, std::string_view, std::string_view, MessageButtons,
                                      MessageIcon) { return MessageAnswer::Ok; };
        program = std::make_unique<Program>(host);
        program->settingsPath = (dir.path() + QStringLiteral("/pixloom.ini")).toStdString();
        InstallModules(*program);
        // The units of the usual 8 x 16 system font, so the preview is 128 x 128.
        LayoutUnits units = Units();
        units.X = units.Y = 8;
        window = std::make_unique<MainWindow>(*program, host, units, 1u);
        window->show();
        window->StartUpRequest();
        QCoreApplication::processEvents();
    }
    ~Desktop() {
        window->close();
        window.reset();
    }
    // Circles places its Count discs before it draws: with fewer than the default it
    // always finds room at these sizes (the default may try for ever, as it can anywhere).
    void Select(int function) {
        SwitchFunction(*program, function);
        window->SelectRow(function - 1);
        if (function == kCircles) program->panel.SetText(1, "8");
    }
    void ImageSize(int w, int h) {
        program->settings.ImageWidth = static_cast<int16_t>(w);
        program->settings.ImageHeight = static_cast<int16_t>(h);
        AllocateImage(*program, w, h);
    }
    // The function at 1024 x 1024, after a command (View, or Generate) and a repaint of
    // the display window it opens.
    MainWindow& Open1024(int function, int command) {
        Select(function);
        ImageSize(1024, 1024);
        window->Command(command);
        window->Display()->repaint();
        return *window;
    }
    QTemporaryDir dir;
    QtHost host;
    std::unique_ptr<Program> program;
    std::unique_ptr<MainWindow> window;
};

Desktop* desktop = nullptr;

// The paint of the picture in the display window, now. Only the picture: the window's
// frame and scroll bars are not repainted when a picture changes (a repaint of the whole
// window would paint its scroll bars too, which costs about as much as the picture).
void PaintPicture(MainWindow& w) { w.Display()->Canvas()->repaint(); }

std::string Name(int function) {
    return std::string(FunctionList[static_cast<size_t>(function - 1)].substr(4));
}

// The 1024 x 1024 generations: functions that fill rows through the pool, and those
// that draw on the surface in their own way (pixel by pixel, outlines, runs, columns,
// whole-image clears, filters).
constexpr int kGenerated[] = {kCrossWaves, kClouds, kPlasma,  kBubbles,   kCircles, kCuts,    kMeander,
                              kParkay,     kStatic, kStreaks, kWaterfall, kBlur,    kScramble};

// The "Pre&view" button's command, then the paint of the preview: what the user waits for.
void BM_Preview(benchmark::State& state) {
    const int function = static_cast<int>(state.range(0));
    desktop->Select(function);
    MainWindow& w = *desktop->window;
    for (auto _ : state) {
        w.Command(1001);
        w.Canvas()->repaint(w.PreviewRect());
    }
    state.SetLabel(Name(function) + " " + std::to_string(desktop->program->settings.PreviewWidth) + "x" +
                   std::to_string(desktop->program->settings.PreviewHeight));
}

// A full 1024 x 1024 generation into the open display window, Realtime Plot on or off.
void BM_Generate1024(benchmark::State& state) {
    const int function = static_cast<int>(state.range(0));
    const bool realtime = state.range(1) != 0;
    MainWindow& w = desktop->Open1024(function, 1011);
    desktop->program->settings.RealtimePlot = realtime;
    for (auto _ : state) {
        w.Command(1010);
        PaintPicture(w);
    }
    desktop->program->settings.RealtimePlot = true;
    state.SetLabel(Name(function) + (realtime ? ", realtime" : ", off"));
}

// What the user waits for, from the Generate command to the finished picture painted in
// the display window, Realtime Plot off and on in turn, each pair timed apart: on a busy
// machine the ratio of a pair is steadier than two medians taken seconds apart. With
// Realtime Plot on the rows show as they come and the last paint shows the picture; with
// it off the window keeps the old picture until it is drawn again, so the View command
// (the picture drawn into the window) and its paint are part of the wait. Both draw
// the same picture: the shared random numbers start where they did for the first (the
// functions that draw from them, such as Bubbles and Circles, would otherwise place
// other discs in each run, and each pair compare two pictures). Reports the
// medians of the off and realtime times and of the pairs' ratios, by the clock and by
// this thread's processor time (all of the work for the functions that use no worker
// threads).
void BM_RealtimeCost1024(benchmark::State& state) {
    const int function = static_cast<int>(state.range(0));
    MainWindow& w = desktop->Open1024(function, 1011);
    struct Times {
        double wall, cpu;
    };
    auto threadMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    const uint32_t drawn = desktop->program->random.State();
    auto timed = [&](bool realtime) {
        desktop->program->settings.RealtimePlot = realtime;
        desktop->program->random.SetState(drawn);
        const auto start = std::chrono::steady_clock::now();
        const double cpu = threadMs();
        w.Command(1010);
        if (!realtime) w.Command(1011);
        PaintPicture(w);
        return Times{
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            threadMs() - cpu};
    };
    std::vector<double> off, on, ratio, offCpu, onCpu, cpuRatio;
    for (auto _ : state) {
        const Times a = timed(false), b = timed(true);
        off.push_back(a.wall);
        on.push_back(b.wall);
        ratio.push_back(b.wall / a.wall);
        offCpu.push_back(a.cpu);
        onCpu.push_back(b.cpu);
        cpuRatio.push_back(b.cpu / a.cpu);
        state.SetIterationTime((a.wall + b.wall) / 1000.0);
    }
    desktop->program->settings.RealtimePlot = true;
    auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    state.counters["off_ms"] = median(off);
    state.counters["realtime_ms"] = median(on);
    state.counters["ratio"] = median(ratio);
    state.counters["off_cpu_ms"] = median(offCpu);
    state.counters["realtime_cpu_ms"] = median(onCpu);
    state.counters["cpu_ratio"] = median(cpuRatio);
    state.SetLabel(Name(function));
}

// What showing a whole 1024 x 1024 picture row by row costs the display window: every
// row handed over as a generation hands it, then the repaint's colouring. The first
// argument paints the window too, the second colours on the pool.
void BM_ShowRows1024(benchmark::State& state) {
    MainWindow& w = desktop->Open1024(kClouds, 1011);
    IndexedView& v = w.Display()->View();
    v.UsePool(state.range(1) ? &desktop->program->pool : nullptr);
    const PixelBuffer& b = desktop->program->images.image;
    for (auto _ : state) {
        for (int r = 0; r < 1024; ++r)
            v.SetRowIndices(0, 1023 - r, b.data() + static_cast<size_t>(r) * 1024, 1024);
        benchmark::DoNotOptimize(v.TakeDirty());
        if (state.range(0)) PaintPicture(w);
    }
    v.UsePool(&desktop->program->pool);
}

// One colour-cycling frame: the table rotated, handed to the views, the display repainted
// (what the screen shows of it), at the zoom given.
void BM_CycleFrame1024(benchmark::State& state) {
    MainWindow& w = desktop->Open1024(kClouds, 1010);
    w.Display()->SetZoom(static_cast<int>(state.range(0)));
    state.SetLabel("zoom " + std::to_string(state.range(0)) + ", " +
                   std::to_string(w.Display()->Scroller()->viewport()->width()) + " x " +
                   std::to_string(w.Display()->Scroller()->viewport()->height()) + " shown");
    std::vector<PaletteEntry>& t = desktop->program->palette.table;
    for (auto _ : state) {
        std::rotate(t.begin(), t.begin() + 1, t.end());
        desktop->host.ShowCycleFrame();
        PaintPicture(w);
    }
}

void Register() {
    for (int f = 1; f <= kFunctionRows; ++f)
        if (IsFunction(f))
            benchmark::RegisterBenchmark("Preview128", BM_Preview)->Arg(f)->Unit(benchmark::kMillisecond);
    for (int f : kGenerated)
        for (int rt : {0, 1})
            benchmark::RegisterBenchmark("Generate1024", BM_Generate1024)
                ->Args({f, rt})
                ->Unit(benchmark::kMillisecond);
    for (int f = 1; f <= kFunctionRows; ++f)
        if (IsFunction(f))
            benchmark::RegisterBenchmark("RealtimeCost1024", BM_RealtimeCost1024)
                ->Arg(f)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CycleFrame1024", BM_CycleFrame1024)
        ->Arg(1)
        ->Arg(4)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ShowRows1024", BM_ShowRows1024)
        ->Args({0, 0})
        ->Args({0, 1})
        ->Args({1, 0})
        ->Args({1, 1})
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace
}  // namespace pixloom::shell

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pixloom::shell::Desktop desktop;
    pixloom::shell::desktop = &desktop;
    pixloom::shell::Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    pixloom::shell::desktop = nullptr;
    return 0;
}
