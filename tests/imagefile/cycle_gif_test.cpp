#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "program/image_buffers.h"
#include "program/program.h"
#include "program/cycling.h"
#include "program/program_palette.h"
#include "program/script.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

// Two programs in the same state: one writes the animation, the other steps the
// cycling by hand to say what each frame must show.
class CycleGifTest : public ::testing::Test {
protected:
    TestProgram writer{false}, twin{false};

    void SetUp() override {
        for (TestProgram* t : {&writer, &twin}) {
            Program& p = t->p();
            p.script.ScriptRunning = true;
            p.settings.ColorCount = 100;  // entries beyond it show black
            AllocatePaletteTable(p);
            p.settings.PaletteType = Setting(PaletteKind::Fractal2);
            BuildPalette(p);
            ASSERT_TRUE(AllocateImage(p, 33, 21));
            for (size_t i = 0; i < p.images.image.pixels.size(); ++i)
                p.images.image.pixels[i] = static_cast<uint8_t>(i % 256);
            p.random.Seed(4711);
        }
    }
};

TEST_F(CycleGifTest, EachFrameShowsThePaletteOfOneMoreCyclingStep) {
    const std::string path = writer.Path("cycle.gif");
    RunScriptLine(writer.p(), "!SaveCycle " + path + " 5 7");
    ASSERT_TRUE(writer.host.messages.empty()) << writer.host.messages.front().text;

    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 5);
    EXPECT_EQ(gif->SWidth, 33);
    EXPECT_EQ(gif->SHeight, 21);

    Program& t = twin.p();
    ASSERT_TRUE(StartCycling(t, 0, false));
    for (int f = 0; f < gif->ImageCount; ++f) {
        SCOPED_TRACE(f);
        CycleStep(t);
        const SavedImage& frame = gif->SavedImages[f];
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, f, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, 7);
        const ColorMapObject* map = frame.ImageDesc.ColorMap;
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(map->ColorCount, 256);
        for (int i = 0; i < 256; ++i) {
            const PaletteEntry e = EntryOrBlack(t, i);
            ASSERT_TRUE(map->Colors[i].Red == e.red && map->Colors[i].Green == e.green &&
                        map->Colors[i].Blue == e.blue)
                << i;
        }
        // The same pixels in every frame, top row first.
        const PixelBuffer& image = t.images.image;
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x)
                ASSERT_EQ(
                    frame.RasterBits[static_cast<size_t>(y) * 33 + static_cast<size_t>(x)],
                    image.pixels[static_cast<size_t>(image.height - 1 - y) * 33 + static_cast<size_t>(x)]);
    }
    StopCycling(t);
    DGifCloseFile(gif, &error);

    // The table, the random state and the palette kind are as the last frame left them.
    EXPECT_EQ(writer.p().random.State(), t.random.State());
    for (size_t i = 0; i < t.palette.table.size(); ++i) {
        ASSERT_EQ(writer.p().palette.table[i].red, t.palette.table[i].red) << i;
        ASSERT_EQ(writer.p().palette.table[i].blue, t.palette.table[i].blue) << i;
    }
    EXPECT_EQ(writer.p().settings.PaletteType, Setting(PaletteKind::Custom));
    EXPECT_FALSE(writer.p().palette.CyclingActive);
    EXPECT_EQ(writer.host.busyDepth, 0);
}

TEST_F(CycleGifTest, AnotherDecoderPlaysTheFrames) {
    if (std::system("convert -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert is missing";
    const std::string path = writer.Path("cycle.gif");
    RunScriptLine(writer.p(), "!SaveCycle " + path + " 3");
    const std::string out = writer.Path("frames.txt");
    ASSERT_EQ(std::system(("identify -format '%T %wx%h\\n' " + path + " > " + out).c_str()), 0);
    EXPECT_EQ(writer.ReadFile(out), "4 33x21\n4 33x21\n4 33x21\n");  // the default delay
}

TEST_F(CycleGifTest, RefusesWhatCannotBeWritten) {
    struct Case {
        std::string line;
        const char* message;
    };
    const Case cases[] = {
        {"!SaveCycle " + writer.Path("none.gif") + " 0",
         "A colour-cycling animation needs at least one frame"},
        {"!SaveCycle " + writer.Path("no/folder.gif") + " 2", "Error opening file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        writer.host.messages.clear();
        RunScriptLine(writer.p(), c.line);
        ASSERT_EQ(writer.host.messages.size(), 1u);
        EXPECT_EQ(writer.host.messages[0].text.rfind(c.message, 0), 0u) << writer.host.messages[0].text;
    }
    FreeImage(writer.p());
    writer.host.messages.clear();
    RunScriptLine(writer.p(), "!SaveCycle " + writer.Path("empty.gif") + " 2");
    ASSERT_EQ(writer.host.messages.size(), 1u);
    EXPECT_EQ(writer.host.messages[0].text, "There is no image to save");
}

}  // namespace
}  // namespace pixloom::test
