#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "program/image_buffers.h"
#include "program/generation.h"
#include "engine/scratch_block.h"
#include "engine/worker_pool.h"
#include "support/test_program.h"
#include "test_module.h"

namespace pixloom::test {
namespace {

struct BuffersTest : ::testing::Test {
    BuffersTest() : t(false) {
        p().modules[2] = std::make_unique<TestModule>();
        // The slot is filled first, so that the function opened here is the test module.
        OpenFunction(p(), 2);
    }
    Program& p() { return t.p(); }
    // Enters the seed as panel text, then requests a generation of the chosen buffer: Generate(9,
    // false) leaves 9 in the image's first pixel, and true sends it to the preview instead.
    void Generate(int seed, bool preview) {
        p().panel.SetText(kSeed, std::to_string(seed));
        if (preview)
            PreviewRequest(p());
        else
            GenerateRequest(p());
    }
    TestProgram t;
};

TEST_F(BuffersTest, StartUpAllocatesZeroedImageAndPreview) {
    EXPECT_EQ(p().settings.ImageWidth, 320);
    EXPECT_EQ(p().settings.ImageHeight, 200);
    EXPECT_EQ(p().images.image.pixels.size(), 64000u);
    EXPECT_EQ(p().images.preview.pixels.size(), 128u * 128u);
    EXPECT_EQ(p().settings.IndexScale, 231.0);
    EXPECT_FALSE(p().images.undo.valid);
}

// Large blocks are asked for on whole huge pages: every byte still comes as zero, the
// first huge page (which the heap's header shares) included, and a block that was
// written and given back comes back cleared.
TEST(PixelBlocks, LargeBlocksComeZeroedWhateverTheyHeldBefore) {
    const ImageStore store;
    for (const auto& [width, height] :
         {std::pair{4096, 1024}, std::pair{1999, 3001}, std::pair{1024, 2047}}) {
        std::vector<uint8_t> block;
        ASSERT_TRUE(AllocatePixels(store, block, width, height));
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height);
        ASSERT_EQ(block.size(), bytes);
        EXPECT_EQ(std::count(block.begin(), block.end(), 0), static_cast<std::ptrdiff_t>(bytes));
        std::fill(block.begin(), block.end(), uint8_t{7});
        std::vector<uint8_t>().swap(block);
        ASSERT_TRUE(AllocatePixels(store, block, width, height));
        EXPECT_EQ(std::count(block.begin(), block.end(), 0), static_cast<std::ptrdiff_t>(bytes));
    }
    for (const size_t bytes : {size_t{0}, size_t{1}, (size_t{2} << 20) - 1})
        EXPECT_EQ(HugePageRoom(bytes), bytes);  // small blocks: as asked
    for (const size_t bytes :
         {size_t{2} << 20, (size_t{16} << 20) - 64, size_t{16} << 20, (size_t{5} << 20) + 3}) {
        const size_t room = HugePageRoom(bytes);
        EXPECT_GE(room, bytes);
        EXPECT_LT(room - bytes, size_t{2} << 20);
        EXPECT_EQ((room + 64) % (size_t{2} << 20), 0u) << bytes;
    }
}

TEST_F(BuffersTest, AllocationRaisesSmallSizesAndLimitsThePreview) {
    ASSERT_TRUE(AllocateImage(p(), 10, 5));
    EXPECT_EQ(p().settings.ImageWidth, 32);
    EXPECT_EQ(p().settings.ImageHeight, 20);
    // Each side is raised on its own, 10 to 32 and 5 to 20, so 32 x 20 = 640 zero pixels must be
    // there.
    EXPECT_EQ(std::count(p().images.image.pixels.begin(), p().images.image.pixels.end(), 0), 640);
    // Only the width exceeds 128; the height of 60 is kept, so limiting does not preserve the
    // proportions.
    ASSERT_TRUE(AllocatePreview(p(), 200, 60));
    EXPECT_EQ(p().settings.PreviewWidth, 128);
    EXPECT_EQ(p().settings.PreviewHeight, 60);
}

TEST_F(BuffersTest, ImageSizesAreSixteenBitSettings) {
    // Sizes pass through the 16-bit settings: 40000 is -25536, then raised to 32.
    struct Case {
        int width, height, allocatedWidth, allocatedHeight;
    };
    // 32767 is the largest value a 16-bit setting holds and passes unchanged, while 65576 wraps to
    // 40, which is above the minimum and stays.
    const Case cases[] = {{40000, 30, 32, 30},
                          {-5, -5, 32, 20},
                          {1, 1, 32, 20},
                          {32767, 1, 32767, 20},
                          {65536 + 40, 25, 40, 25}};
    for (const Case& c : cases) {
        ASSERT_TRUE(AllocateImage(p(), c.width, c.height)) << c.width;
        EXPECT_EQ(p().images.image.width, c.allocatedWidth) << c.width;
        EXPECT_EQ(p().images.image.height, c.allocatedHeight) << c.width;
        EXPECT_EQ(p().settings.ImageWidth, c.allocatedWidth) << c.width;
        EXPECT_EQ(p().settings.ImageHeight, c.allocatedHeight) << c.width;
    }
    // The wrap comes before the limit here too: 65576 becomes 40 and is not cut to 128.
    ASSERT_TRUE(AllocatePreview(p(), 65536 + 40, 36));
    EXPECT_EQ(p().settings.PreviewWidth, 40);
    EXPECT_EQ(p().images.preview.width, 40);
}

TEST_F(BuffersTest, FailedAllocationLeavesNoImageAndSaysSo) {
    // 100 x 100 pixels need 10000 bytes, ten times this limit, so the failure comes without using
    // up real memory.
    p().images.allocationLimit = 1000;
    p().settings.ImageWidth = 100;
    p().settings.ImageHeight = 100;
    EXPECT_FALSE(AllocateImage(p(), 100, 100));
    ASSERT_EQ(t.host.messages.size(), 1u);
    EXPECT_EQ(t.host.messages[0].text, "Error allocating image buffer");
    EXPECT_EQ(t.host.messages[0].caption, "Status");
    EXPECT_FALSE(p().images.image.present);
    GenerateRequest(p());  // draws nothing, and does not crash
    EXPECT_FALSE(p().images.undo.valid);
}

// A size whose image, undo copy and screen copies exceed what the system can give is
// refused before anything is freed or taken: the message of a failed allocation, the
// picture and its size kept.
TEST_F(BuffersTest, ASizeBeyondTheMemoryAvailableIsRefusedAndThePictureStays) {
    uint64_t available = 0;
    p().images.memoryAvailable = [&] { return std::optional<uint64_t>(available); };
    Generate(7, false);  // a 320 x 200 picture with its undo copy
    const std::vector<uint8_t> picture = p().images.image.pixels;
    struct Case {
        int screen;          // bytes the screen keeps a pixel
        bool undo;           // an undo copy is kept
        uint64_t available;  // besides what the picture there holds
        bool fits;
    };
    const uint64_t pixels = 1000 * 800;
    const Case cases[] = {
        {0, false, pixels, true},    {0, false, pixels - 1, false},     // a terminal's
        {0, true, 2 * pixels, true}, {0, true, 2 * pixels - 1, false},  // and the undo copy
        {5, true, 7 * pixels, true}, {5, true, 7 * pixels - 1, false},  // and the window's view
    };
    for (const Case& c : cases) {
        p().images.screenBytesPerPixel = c.screen;
        const uint64_t held = 320 * 200 * (1 + static_cast<uint64_t>(c.screen)) + 320 * 200;
        available = c.available - held;
        EXPECT_EQ(ImageFitsMemory(p().images, 1000, 800, c.undo), c.fits) << c.screen << " " << c.available;
    }
    available = 320 * 200 * 30;
    p().images.screenBytesPerPixel = 5;
    t.host.messages.clear();
    p().settings.ImageWidth = 32764;  // as the callers store the size asked for
    p().settings.ImageHeight = 32767;
    EXPECT_FALSE(AllocateImage(p(), 32764, 32767));
    ASSERT_EQ(t.host.messages.size(), 1u);
    EXPECT_EQ(t.host.messages[0].text, "Error allocating image buffer");
    EXPECT_EQ(t.host.messages[0].caption, "Status");
    EXPECT_EQ(p().images.image.pixels, picture);
    EXPECT_EQ(p().settings.ImageWidth, 320);
    EXPECT_EQ(p().settings.ImageHeight, 200);
    EXPECT_TRUE(p().images.undo.valid);
    // What fits is allocated as ever; a system that does not say refuses nothing.
    EXPECT_TRUE(AllocateImage(p(), 640, 400));
    p().images.memoryAvailable = [] { return std::optional<uint64_t>(); };
    EXPECT_TRUE(ImageFitsMemory(p().images, 32767, 32767, true));
}

TEST_F(BuffersTest, UndoTogglesBetweenBeforeAndAfter) {
    Undo(p());  // nothing to undo yet
    EXPECT_EQ(t.host.pictureRedraws, 0);
    Generate(9, false);
    EXPECT_EQ(p().images.image.pixels[0], 9);
    Undo(p());
    EXPECT_EQ(p().images.image.pixels[0], 0);
    Undo(p());
    EXPECT_EQ(p().images.image.pixels[0], 9);
    // Two redraws for three calls: the first Undo had no copy and must not redraw.
    EXPECT_EQ(t.host.pictureRedraws, 2);
}

TEST_F(BuffersTest, UndoCopyBelongsToTheBufferGeneratedLast) {
    Generate(4, true);
    AllocateImage(p(), 64, 40);  // the preview's copy survives
    Undo(p());
    // The preview was blank before seed 4, so 0 instead of 4 shows that the undo reached the
    // preview although the image was re-allocated in between.
    EXPECT_EQ(p().images.preview.pixels[0], 0);

    Generate(5, false);
    AllocatePreview(p(), 64, 64);  // the image's copy survives the preview's change
    Undo(p());
    EXPECT_EQ(p().images.image.pixels[0], 0);

    Generate(6, true);
    AllocatePreview(p(), 60, 60);  // re-allocating the preview drops its copy
    EXPECT_FALSE(p().images.undo.valid);
}

// The copy is taken anew for a new size and written over for the same one, by blocks
// shared out over the cores for a large picture: either way Undo gives back every byte.
TEST_F(BuffersTest, UndoGivesBackTheWholePictureOfAnySize) {
    for (int threads : {1, 4}) {
        SetParallelThreads(threads);
        for (const auto& [width, height] : {std::pair{320, 200}, std::pair{2048, 1100}}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << width << "x" << height);
            AllocateImage(p(), width, height);
            // Round 0 meets a new size and round 1 the same size again, which covers both ways of
            // taking the copy.
            for (int round = 0; round < 2; ++round) {
                std::vector<uint8_t>& pixels = p().images.image.pixels;
                // The i / 997 term keeps the pattern from repeating every 256 bytes, so a block
                // copied to the wrong place shows up. The XOR with round changes every byte, so a
                // copy left over from round 0 cannot pass in round 1.
                for (size_t i = 0; i < pixels.size(); ++i)
                    pixels[i] = static_cast<uint8_t>((i * 7 + i / 997) ^ round);
                // This has to be a real copy: pixels is a reference to the live image, which the
                // generation overwrites.
                const std::vector<uint8_t> before = pixels;
                Generate(9 + round, false);
                Undo(p());
                EXPECT_EQ(p().images.image.pixels, before) << round;
            }
        }
    }
    // The thread count is set outside the fixture's program, so it would otherwise stay at 4 for
    // later tests.
    SetParallelThreads(0);
}

// pixloom-batch's host: nobody can undo, so no copy is taken.
TEST_F(BuffersTest, AHostWithoutUndoGetsNoCopy) {
    struct NoUndoHost final : RecordingHost {
        bool KeepsUndo() const override { return false; }
    } host;
    // Declared after the host it refers to, so it is destroyed before it.
    Program program(host);
    program.modules[2] = std::make_unique<TestModule>();
    OpenFunction(program, 2);
    AllocateImage(program, 64, 40);
    GenerateRequest(program);
    EXPECT_FALSE(program.images.undo.valid);
    EXPECT_TRUE(program.images.undo.pixels.empty());
    EXPECT_EQ(program.images.image.pixels[0], 7);  // the default Seed
}

// The preview surface is drawn on in the preview's own coordinates (where the window
// shows it is the window's affair); row 0 is the lowest.
TEST_F(BuffersTest, PreviewDrawsInItsOwnCoordinates) {
    AllocatePreview(p(), 64, 32);
    Generate(3, true);
    const auto& px = t.host.preview.pixels.front();
    EXPECT_EQ(px.x, 0);
    EXPECT_EQ(px.y, 31);
    for (const auto& q : t.host.preview.pixels) {
        EXPECT_TRUE(q.x >= 0 && q.x < 64 && q.y >= 0 && q.y < 32) << q.x << ", " << q.y;
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace pixloom::test
