// Pictures written larger by !Scale: every pixel an N x N block of the same index, the
// same colours, in BMP, PNG and the cycling GIF; the image itself stays as it is.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_access.h"
#include "engine/buffers.h"
#include "program/program.h"
#include "program/bmp_file.h"
#include "imagefile/png_file.h"
#include "program/program_palette.h"
#include "program/script.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

// Each test starts from a 35 x 21 picture with the Fractal4 palette. ExpectBlocks compares an
// enlarged copy with that picture, which must therefore still be in the program when it is called.
class ScaleTest : public ::testing::Test {
protected:
    TestProgram t{false};
    Program& p() { return t.p(); }
    void SetUp() override {
        p().script.ScriptRunning = true;
        p().settings.PaletteType = Setting(PaletteKind::Fractal4);
        BuildPalette(p());
        // An odd width, so that BMP rows have filler at both sizes.
        ASSERT_TRUE(AllocateImage(p(), 35, 21));
        // Neighbours in a row differ by 13 modulo 232, so a block filled from the wrong pixel is
        // noticed. Pixel 35, the first of the second row, gets (455 + 1) % 232 = 224.
        for (size_t i = 0; i < p().images.image.pixels.size(); ++i)
            p().images.image.pixels[i] = static_cast<uint8_t>((i * 13 + i / 35) % 232);
    }
    // Every n x n block of `big` (row 0 at the bottom) holds the pixel of the image.
    void ExpectBlocks(const std::vector<uint8_t>& big, int32_t width, int32_t height, int n) {
        const PixelBuffer& image = p().images.image;
        // The size is checked first, because it keeps y / n and x / n inside the image. With n =
        // 3, columns 0 to 2 fall on pixel 0 and column 104 on pixel 34.
        ASSERT_EQ(width, image.width * n);
        ASSERT_EQ(height, image.height * n);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(big[size_t(y) * size_t(width) + size_t(x)],
                          image.pixels[size_t(y / n) * size_t(image.width) + size_t(x / n)])
                    << x << ", " << y;
    }
};

TEST_F(ScaleTest, EveryBlockOfAScaledPngAndBmpIsTheImagesPixel) {
    const std::vector<uint8_t> before = p().images.image.pixels;
    // The scale stays set from line to line and so covers both saves. They can share a base name
    // since the extension tells the files apart.
    RunScriptLine(p(), "!Scale 3");
    RunScriptLine(p(), "!Format PNG");
    RunScriptLine(p(), "!Save " + t.Path("big"));
    RunScriptLine(p(), "!Format BMP");
    RunScriptLine(p(), "!Save " + t.Path("big"));
    ASSERT_TRUE(t.host.messages.empty()) << t.host.messages[0].text;
    EXPECT_EQ(p().images.image.pixels, before);
    EXPECT_EQ(p().images.image.width, 35);

    InputFile png;
    ASSERT_TRUE(png.Open(t.Path("BIG.PNG")));
    DecodedPng decoded;
    std::string why;
    // The file is decoded into a buffer of its own, as loading it would replace the picture that
    // ExpectBlocks compares with.
    ASSERT_EQ(DecodePalettePng(png, p().images, decoded, why), PngVerdict::Ok) << why;
    ExpectBlocks(decoded.pixels, decoded.width, decoded.height, 3);
    for (int i = 0; i < 232; ++i) {
        ASSERT_EQ(decoded.colours[size_t(i)].red, p().palette.table[size_t(i)].red) << i;
        ASSERT_EQ(decoded.colours[size_t(i)].blue, p().palette.table[size_t(i)].blue) << i;
    }

    // The BMP read back by the program itself.
    TestProgram reader{false};
    reader.p().script.ScriptRunning = true;
    LoadImageFile(reader.p(), t.Path("BIG.BMP"));
    const PixelBuffer& read = reader.p().images.image;
    ExpectBlocks(read.pixels, read.width, read.height, 3);
    // 1078 bytes are the two headers of 14 and 40 bytes and a palette of 256 entries of 4 bytes.
    // BMP rows are filled to a multiple of four, which makes 1078 + 6804 = 7882 bytes.
    EXPECT_EQ(t.ReadFile(t.Path("BIG.BMP")).size(), 1078u + 108 * 63);  // 105 filled to 108
}

TEST_F(ScaleTest, ScaleOutsideOneToSixteenIsRefused) {
    // 16 is the largest scale accepted and also the value each refused line must leave in place.
    RunScriptLine(p(), "!Scale 16");
    EXPECT_EQ(p().imageScale, 16);
    // 4294967299 is 2^32 + 3 and would pass as a scale of 3 if it were cut to 32 bits.
    for (const char* line : {"!Scale 0", "!Scale 17", "!Scale -2", "!Scale 4294967299"}) {
        t.host.messages.clear();
        RunScriptLine(p(), line);
        ASSERT_EQ(t.host.messages.size(), 1u) << line;
        EXPECT_NE(t.host.messages[0].text.find("is not 1 to 16; pictures keep 16 times their size"),
                  std::string::npos)
            << t.host.messages[0].text;
        EXPECT_EQ(p().imageScale, 16) << line;
    }
    // Without a number the command goes back to the normal size.
    RunScriptLine(p(), "!Scale");
    EXPECT_EQ(p().imageScale, 1);
}

TEST_F(ScaleTest, TheCyclingGifIsScaledToo) {
    RunScriptLine(p(), "!Scale 2");
    const std::string path = t.Path("cycle.gif");
    RunScriptLine(p(), "!SaveCycle " + path + " 2");
    ASSERT_TRUE(t.host.messages.empty()) << t.host.messages[0].text;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 2);
    for (int f = 0; f < 2; ++f) {
        const SavedImage& frame = gif->SavedImages[f];
        const int32_t w = frame.ImageDesc.Width, h = frame.ImageDesc.Height;
        // GIF rows run top-down.
        std::vector<uint8_t> bottomUp(size_t(w) * size_t(h));
        // Rows are copied in reverse, because ExpectBlocks wants the bottom row first: the last of
        // the 42 frame rows becomes row 0.
        for (int32_t y = 0; y < h; ++y)
            std::copy_n(frame.RasterBits + size_t(h - 1 - y) * size_t(w), w, bottomUp.begin() + y * w);
        // Both frames are held against the same picture, since cycling changes the colours and not
        // the indices.
        ExpectBlocks(bottomUp, w, h, 2);
    }
    DGifCloseFile(gif, &error);
}

}  // namespace
}  // namespace pixloom::test
