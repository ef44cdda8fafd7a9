#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/function_list.h"
#include "program/generation.h"
#include "engine/generation_surface.h"
#include "program/bmp_file.h"
#include "support/test_program.h"
#include "test_module.h"

namespace pixloom::test {
namespace {

// A pattern every filter changes somewhere.
void Pattern(PixelBuffer& b) {
    for (int r = 0; r < b.height; ++r)
        for (int c = 0; c < b.width; ++c)
            b.at(c, r) = static_cast<uint8_t>((r * 37 + c * 11 + (r * c) % 7) % 200);
}

// Every function, on a small image: one start, one end, reports in between whose rows
// cover every row that changed, with a count of finished rows that only grows.
TEST(GenerationEvents, EveryFunctionReportsTheRowsItChanged) {
    for (int n = 1; n <= kFunctionRows; ++n) {
        if (!IsFunction(n)) continue;
        TestProgram t;
        Program& p = t.p();
        ASSERT_TRUE(AllocateImage(p, 64, 40));
        p.settings.RealtimePlot = false;  // the recording surface would keep every pixel
        OpenFunction(p, n);
        Pattern(p.images.image);
        const std::vector<uint8_t> before = p.images.image.pixels;
        // Disc placement on a small image may never finish by itself: Esc ends it.
        t.host.input.assign(3000, InputEvent{});
        t.host.input.push_back({InputEvent::Kind::KeyDown, InputEvent::Escape, 0});
        GenerateRequest(p);
        const std::vector<RecordingHost::Event>& e = t.host.events;
        ASSERT_GE(e.size(), 2u) << n;
        EXPECT_EQ(e.front().kind, 'S') << n;
        EXPECT_EQ(e.front().b, 64);
        EXPECT_EQ(e.front().c, 40);
        EXPECT_EQ(e.back().kind, 'E') << n;
        std::vector<bool> reported(40, false);
        int done = 0;
        for (size_t i = 1; i + 1 < e.size(); ++i) {
            ASSERT_EQ(e[i].kind, 'R') << n;
            ASSERT_LE(0, e[i].a);
            ASSERT_LE(e[i].a, e[i].b);
            ASSERT_LT(e[i].b, 40);
            for (int r = e[i].a; r <= e[i].b; ++r) reported[static_cast<size_t>(r)] = true;
            if (e[i].c >= 0) {
                EXPECT_GE(e[i].c, done) << n;
                done = e[i].c;
            }
        }
        for (int r = 0; r < 40; ++r) {
            const auto row = [r](const std::vector<uint8_t>& v) {
                return std::vector<uint8_t>(v.begin() + r * 64, v.begin() + (r + 1) * 64);
            };
            if (row(before) != row(p.images.image.pixels)) {
                EXPECT_TRUE(reported[static_cast<size_t>(r)]) << n << " row " << r;
            }
        }
        EXPECT_LE(done, 40) << n;
    }
}

// A module that tries, from inside its generation, everything the event pump could
// reach; and one that fails half-way.
struct MeddlingModule : TestModule {
    void Generate(Program& p, Surface* s, uint8_t* buffer, int x0, int y0, int w, int h) override {
        const uint8_t* before = p.images.image.data();
        refused = !AllocateImage(p, 100, 100) && !AllocatePreview(p, 20, 20) && !ShutDown(p);
        LoadImageFile(p, "/nonexistent.bmp");
        SwitchFunction(p, kFlow);
        p.images.undo.valid = true;
        Undo(p);
        RunGeneration(p, s, BufferId::Preview, 0, 0, p.settings.PreviewWidth, p.settings.PreviewHeight);
        same = before == p.images.image.data() && p.settings.CurrentFunction == kCrossWaves &&
               p.images.image.width == 320;
        if (fail) throw std::runtime_error("no memory");
        TestModule::Generate(p, s, buffer, x0, y0, w, h);
    }
    bool refused = false, same = false, fail = false;
};

struct GuardTest : ::testing::Test {
    GuardTest() : t(false) {
        auto m = std::make_unique<MeddlingModule>();
        module = m.get();
        p().modules[kCrossWaves] = std::move(m);
        OpenFunction(p(), kCrossWaves);
    }
    Program& p() { return t.p(); }
    TestProgram t;
    MeddlingModule* module;
};

TEST_F(GuardTest, NothingChangesTheBuffersDuringAGeneration) {
    const int busy = t.host.busyPushes;
    GenerateRequest(p());
    EXPECT_TRUE(module->refused);
    EXPECT_TRUE(module->same);
    EXPECT_TRUE(t.host.messages.empty());
    EXPECT_EQ(module->generations, 1);  // the nested one was refused
    EXPECT_EQ(t.host.busyPushes, busy + 1);
    EXPECT_EQ(t.host.events.front().kind, 'S');
    EXPECT_EQ(t.host.events.back().kind, 'E');
    EXPECT_EQ(std::count_if(t.host.events.begin(), t.host.events.end(),
                            [](const RecordingHost::Event& e) { return e.kind == 'S'; }),
              1);
}

TEST_F(GuardTest, AFailedGenerationStillEndsAndRestoresTheCursor) {
    module->fail = true;
    EXPECT_THROW(GenerateRequest(p()), std::runtime_error);
    EXPECT_FALSE(p().settings.Generating);
    EXPECT_EQ(t.host.busyDepth, 0);
    EXPECT_EQ(p().generationSurface, nullptr);
    ASSERT_FALSE(t.host.events.empty());
    EXPECT_EQ(t.host.events.back().kind, 'E');
    EXPECT_TRUE(ShutDown(p()));
}

// The display window goes away during a generation: its surface hears nothing more,
// and the picture comes out as it would have.
TEST(SurfaceLoss, TheGenerationGoesOnIntoItsBuffer) {
    struct ClosingHost : RecordingHost {
        InputEvent TakeInput(AbortMode mode) override {
            if (++checks == 3) SurfaceLost(*program, &display);
            return RecordingHost::TakeInput(mode);
        }
        Program* program = nullptr;
        int checks = 0;
    };
    ClosingHost host;
    Program p(host);
    host.program = &p;
    StartUp(p, 1);
    p.modules[kCrossWaves] = std::make_unique<TestModule>();
    OpenFunction(p, kCrossWaves);
    p.panel.SetText(kSeed, "9");
    GenerateRequest(p);
    EXPECT_EQ(host.display.pixels.size(), 3u * 320);
    for (uint8_t v : p.images.image.pixels) ASSERT_EQ(v, 9);
    SurfaceLost(p, &host.display);  // between generations: nothing to do

    NullSurface quiet;
    EXPECT_FALSE(quiet.ShowsPixels());
    EXPECT_FALSE(GenerationSurface(&quiet).ShowsPixels());
    EXPECT_TRUE(GenerationSurface(&host.display).ShowsPixels());
    GenerationSurface lost(&host.display);
    lost.Lose();
    EXPECT_FALSE(lost.ShowsPixels());
}

}  // namespace
}  // namespace pixloom::test
