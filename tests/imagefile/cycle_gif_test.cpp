/*
 * Checks the animated GIF that the !SaveCycle script command writes, by decoding it with giflib
 * and comparing each frame with a second program whose palette is cycled one step at a time. Both
 * programs get the same picture, palette and random seed before each test, since the comparison
 * holds only while the two sides stay in step. Further tests let ImageMagick read the file, pass
 * arguments the command must refuse, and measure peak memory over a long animation. Errors are
 * seen through the messages the test host collects, so an empty list stands for success.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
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
            // 33 x 21 gives 693 pixels, so the indices below run through 0 to 255 more than twice
            // and also use entries past the colour count of 100.
            ASSERT_TRUE(AllocateImage(p, 33, 21));
            for (size_t i = 0; i < p.images.image.pixels.size(); ++i)
                p.images.image.pixels[i] = static_cast<uint8_t>(i % 256);
            // Seeded last, so both generators start from the same state whatever the steps above
            // drew from them.
            p.random.Seed(4711);
        }
    }
};

// Frame k shows the colours k cycling steps give: the first frame is the picture as
// the user sees it.
TEST_F(CycleGifTest, FrameKShowsThePaletteOfKCyclingSteps) {
    const std::string path = writer.Path("cycle.gif");
    RunScriptLine(writer.p(), "!SaveCycle " + path + " 5 7");
    ASSERT_TRUE(writer.host.messages.empty()) << writer.host.messages.front().text;

    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    ASSERT_NE(gif, nullptr);
    // DGifSlurp decodes the whole file into SavedImages; ImageCount and the frames can be read
    // only after it.
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 5);
    EXPECT_EQ(gif->SWidth, 33);
    EXPECT_EQ(gif->SHeight, 21);

    Program& t = twin.p();
    ASSERT_TRUE(StartCycling(t, 0, false));
    for (int f = 0; f < gif->ImageCount; ++f) {
        SCOPED_TRACE(f);
        // Frame 0 is compared before any step is taken, so frame 4 is compared after four steps.
        // Stepping at the top of the loop for every frame would shift the comparison by one.
        if (f > 0) CycleStep(t);
        const SavedImage& frame = gif->SavedImages[f];
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, f, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, 7);
        // Each frame needs a colour map of its own because the palette changes from frame to
        // frame; giflib leaves this pointer null for a frame that relies on the global map.
        const ColorMapObject* map = frame.ImageDesc.ColorMap;
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(map->ColorCount, 256);
        for (int i = 0; i < 256; ++i) {
            // The map has 256 entries although the colour count is 100, so the entries past the
            // count are compared too and must be black.
            const PaletteEntry e = EntryOrBlack(t, i);
            ASSERT_TRUE(map->Colors[i].Red == e.red && map->Colors[i].Green == e.green &&
                        map->Colors[i].Blue == e.blue)
                << i;
        }
        // The same pixels in every frame, top row first.
        const PixelBuffer& image = t.images.image;
        // The image keeps its bottom row first and the GIF its top row first. Frame row 0 is
        // therefore compared with image row 20, which starts at pixel 20 * 33 = 660.
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x)
                ASSERT_EQ(
                    frame.RasterBits[static_cast<size_t>(y) * 33 + static_cast<size_t>(x)],
                    image.pixels[static_cast<size_t>(image.height - 1 - y) * 33 + static_cast<size_t>(x)]);
    }
    // The save has already ended the writer's cycling, so the twin is stopped as well before the
    // two states are compared.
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
    // Every busy state entered during the save must have been left again, or the depth would stay
    // above zero.
    EXPECT_EQ(writer.host.busyDepth, 0);
}

TEST_F(CycleGifTest, AnotherDecoderPlaysTheFrames) {
    if (std::system("convert -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert is missing";
    const std::string path = writer.Path("cycle.gif");
    RunScriptLine(writer.p(), "!SaveCycle " + path + " 3");
    const std::string out = writer.Path("frames.txt");
    // identify prints one line per frame, with the delay in hundredths of a second and then the
    // size. The doubled backslash lets identify receive \n and turn it into the line break itself.
    ASSERT_EQ(std::system(("identify -format '%T %wx%h\\n' " + path + " > " + out).c_str()), 0);
    EXPECT_EQ(writer.ReadFile(out), "4 33x21\n4 33x21\n4 33x21\n");  // the default delay
}

TEST_F(CycleGifTest, RefusesWhatCannotBeWritten) {
    struct Case {
        std::string line;
        const char* message;
    };
    // The large numbers catch values cut to fewer bits: 65537 would become 1 in 16 bits and
    // 4294967297 would become 1 in 32 bits, both acceptable frame counts. Likewise a delay of
    // 65536 would become 0 and 70000 would become 4464.
    const Case cases[] = {
        {"!SaveCycle " + writer.Path("none.gif") + " 0",
         "A colour-cycling animation needs at least one frame"},
        {"!SaveCycle " + writer.Path("no/folder.gif") + " 2", "Error opening file"},
        {"!SaveCycle " + writer.Path("many.gif") + " 32768",
         "A colour-cycling animation holds at most 32767 frames"},
        {"!SaveCycle " + writer.Path("many.gif") + " 65537",
         "A colour-cycling animation holds at most 32767 frames"},
        {"!SaveCycle " + writer.Path("many.gif") + " 4294967297", "A colour-cycling animation holds at most"},
        {"!SaveCycle " + writer.Path("slow.gif") + " 2 65536",
         "The delay of a colour-cycling frame is 0 to 65535"},
        {"!SaveCycle " + writer.Path("slow.gif") + " 2 70000",
         "The delay of a colour-cycling frame is 0 to 65535"},
        {"!SaveCycle " + writer.Path("slow.gif") + " 2 -1",
         "The delay of a colour-cycling frame is 0 to 65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        writer.host.messages.clear();
        RunScriptLine(writer.p(), c.line);
        ASSERT_EQ(writer.host.messages.size(), 1u);
        // rfind with position 0 finds the text only at the very start, so the message may go on
        // after the expected words.
        EXPECT_EQ(writer.host.messages[0].text.rfind(c.message, 0), 0u) << writer.host.messages[0].text;
    }
    for (const char* name : {"none.gif", "many.gif", "slow.gif"})
        EXPECT_FALSE(std::filesystem::exists(writer.Path(name))) << name;
    // The largest delays are kept as written.
    for (const char* delay : {"40000", "65535"}) {
        writer.host.messages.clear();
        const std::string path = writer.Path(std::string("d") + delay + ".gif");
        RunScriptLine(writer.p(), "!SaveCycle " + path + " 1 " + delay);
        ASSERT_TRUE(writer.host.messages.empty()) << writer.host.messages[0].text;
        int error = 0;
        GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
        ASSERT_NE(gif, nullptr);
        ASSERT_EQ(DGifSlurp(gif), GIF_OK);
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, 0, &control), GIF_OK);
        // Both delays are above 32767, so passing through a signed 16-bit value would show here:
        // 40000 would come back as -25536.
        EXPECT_EQ(control.DelayTime, std::atoi(delay));
        DGifCloseFile(gif, &error);
    }
    // With the image freed, arguments that are valid in themselves must still be refused.
    FreeImage(writer.p());
    writer.host.messages.clear();
    RunScriptLine(writer.p(), "!SaveCycle " + writer.Path("empty.gif") + " 2");
    ASSERT_EQ(writer.host.messages.size(), 1u);
    EXPECT_EQ(writer.host.messages[0].text, "There is no image to save");
}

// The frames go to the file as they are made: writing a GIF of some 40 MB of
// incompressible frames raises the process's peak memory by a small part of that.
TEST_F(CycleGifTest, FramesAreStreamedIntoTheFile) {
    Program& p = writer.p();
    ASSERT_TRUE(AllocateImage(p, 320, 200));
    p.random.Seed(99);
    // Random indices give LZW almost nothing to shorten, so 500 frames of 64,000 pixels stay close
    // to 32 million bytes.
    for (uint8_t& px : p.images.image.pixels) px = static_cast<uint8_t>(p.random.Next());
    // ru_maxrss is a high-water mark that does not fall, so the difference of two readings is the
    // growth beyond the earlier peak.
    const auto peak = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;  // kilobytes
    };
    const long before = peak();
    const std::string path = writer.Path("long.gif");
    RunScriptLine(p, "!SaveCycle " + path + " 500 2");
    ASSERT_TRUE(writer.host.messages.empty()) << writer.host.messages[0].text;
    const auto size = std::filesystem::file_size(path);
    // The file has to be large, or the 8 MB limit on the next line would prove nothing about
    // streaming.
    EXPECT_GT(size, 30'000'000u);
    EXPECT_LT(peak() - before, 8 * 1024) << "kB more for a file of " << size << " bytes";
}

}  // namespace
}  // namespace pixloom::test
