#include <gtest/gtest.h>

#include "engine/buffers.h"
#include "engine/generation.h"
#include "support/test_program.h"
#include "test_module.h"

namespace pixloom::test {
namespace {

struct BuffersTest : ::testing::Test {
    BuffersTest() : t(false) {
        p().modules[2] = std::make_unique<TestModule>();
        OpenFunction(p(), 2);
    }
    Program& p() { return t.p(); }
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

TEST_F(BuffersTest, AllocationRaisesSmallSizesAndLimitsThePreview) {
    ASSERT_TRUE(AllocateImage(p(), 10, 5));
    EXPECT_EQ(p().settings.ImageWidth, 32);
    EXPECT_EQ(p().settings.ImageHeight, 20);
    EXPECT_EQ(std::count(p().images.image.pixels.begin(), p().images.image.pixels.end(), 0), 640);
    ASSERT_TRUE(AllocatePreview(p(), 200, 60));
    EXPECT_EQ(p().settings.PreviewWidth, 128);
    EXPECT_EQ(p().settings.PreviewHeight, 60);
}

TEST_F(BuffersTest, ImageSizesAreSixteenBitSettings) {
    // Sizes pass through the 16-bit settings: 40000 is -25536, then raised to 32.
    struct Case {
        int width, height, allocatedWidth, allocatedHeight;
    };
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
    ASSERT_TRUE(AllocatePreview(p(), 65536 + 40, 36));
    EXPECT_EQ(p().settings.PreviewWidth, 40);
    EXPECT_EQ(p().images.preview.width, 40);
}

TEST_F(BuffersTest, FailedAllocationLeavesNoImageAndSaysSo) {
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

TEST_F(BuffersTest, UndoTogglesBetweenBeforeAndAfter) {
    Undo(p());  // nothing to undo yet
    EXPECT_EQ(t.host.pictureRedraws, 0);
    Generate(9, false);
    EXPECT_EQ(p().images.image.pixels[0], 9);
    Undo(p());
    EXPECT_EQ(p().images.image.pixels[0], 0);
    Undo(p());
    EXPECT_EQ(p().images.image.pixels[0], 9);
    EXPECT_EQ(t.host.pictureRedraws, 2);
}

TEST_F(BuffersTest, UndoCopyBelongsToTheBufferGeneratedLast) {
    Generate(4, true);
    AllocateImage(p(), 64, 40);  // the preview's copy survives
    Undo(p());
    EXPECT_EQ(p().images.preview.pixels[0], 0);

    Generate(5, false);
    AllocatePreview(p(), 64, 64);  // the image's copy survives the preview's change
    Undo(p());
    EXPECT_EQ(p().images.image.pixels[0], 0);

    Generate(6, true);
    AllocatePreview(p(), 60, 60);  // re-allocating the preview drops its copy
    EXPECT_FALSE(p().images.undo.valid);
}

TEST_F(BuffersTest, PreviewIsCentredInItsFrame) {
    AllocatePreview(p(), 64, 32);
    Generate(3, true);
    // x0 = X + 16X/2 - 32 = 8 + 64 - 32; y0 = 22Y + 16Y/2 - 16 = 176 + 64 - 16; row 0 lowest.
    const auto& px = t.host.preview.pixels.front();
    EXPECT_EQ(px.x, 40);
    EXPECT_EQ(px.y, 224 + 31);
}

}  // namespace
}  // namespace pixloom::test
