#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "engine/plot_pixel.h"
#include "support/recording_host.h"
#include "support/test_names.h"

namespace pixloom::test {
namespace {

struct PlotCase {
    int mode;
    int old;
    int value;
    int stored;
    // Cases that leave this out run with 232 colours, so the highest index is 231.
    int colors = 232;
};

// "Mix25_Old100_New200" (and "_Colors20000" when not 232); a mode outside the list is
// "Mode7" or "ModeMinus1".
std::string CaseName(const PlotCase& c) {
    std::string name = "Mode" + NumberName(c.mode);
    if (c.mode >= 0 && c.mode < kPlotKinds) {
        const ChoiceNames& kind = kPlotKindNames[static_cast<size_t>(c.mode)];
        name = TestName(kind.script.empty() ? kind.menu : kind.script);
    }
    name += "_Old" + NumberName(c.old) + "_New" + NumberName(c.value);
    if (c.colors != 232) name += "_Colors" + NumberName(c.colors);
    return name;
}
void PrintTo(const PlotCase& c, std::ostream* os) { *os << CaseName(c) << " stores " << c.stored; }

class PlotPixelTable : public ::testing::TestWithParam<PlotCase> {};

TEST_P(PlotPixelTable, CombinesOldAndNewByMode) {
    const PlotCase c = GetParam();
    GlobalSettings g;
    g.ColorCount = static_cast<int16_t>(c.colors);
    g.PlotMode = static_cast<int16_t>(c.mode);
    uint8_t pixel = static_cast<uint8_t>(c.old);
    RecordingSurface surface;
    PlotPixel(g, &surface, &pixel, 0, 0, 0, 0, 1, 1, static_cast<int16_t>(c.value));
    EXPECT_EQ(pixel, c.stored);
    // The screen shows the byte stored, whatever range the result had.
    if (c.mode >= 0 && c.mode <= 6) {
        ASSERT_EQ(surface.pixels.size(), 1u);
        EXPECT_EQ(surface.pixels[0].index, c.stored);
    } else {
        // Modes outside 0 to 6 leave the old byte alone and draw nothing.
        EXPECT_TRUE(surface.pixels.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PlotPixelTable,
    ::testing::Values(PlotCase{0, 50, -5, 0}, PlotCase{0, 50, 300, 231}, PlotCase{1, 100, 200, 125},
                      PlotCase{1, 3, 0, 2}, PlotCase{2, 10, 13, 12}, PlotCase{2, 0, 1, 1},
                      PlotCase{3, 100, 200, 175}, PlotCase{4, 200, 100, 172}, PlotCase{4, 231, 24, 255},
                      PlotCase{5, 200, 100, 164}, PlotCase{5, 116, 116, 231}, PlotCase{5, 231, 233, 0},
                      PlotCase{6, 0, 100, 100}, PlotCase{6, 116, 100, 166}, PlotCase{6, 231, 231, 231},
                      PlotCase{7, 9, 100, 9}, PlotCase{-1, 9, 100, 9},
                      // Out of range: only Normal and Modulus clamp; the rest truncate
                      // toward zero and keep the low 8 bits.
                      PlotCase{0, 9, 232, 231}, PlotCase{0, 9, -32768, 0}, PlotCase{1, 0, -100, 231},
                      PlotCase{1, 0, 1000, 250}, PlotCase{2, 0, -2, 0},
                      // The sums are 16-bit: 255 + 32767 + 1 wraps to -32513, halved
                      // -16256, low byte 128; 228 + 32618 + 1 wraps to -32689, halved
                      // -16344, low byte 40. With 20000 colours 200 + 32700 wraps to
                      // -32636 and clamps to 0 (unwrapped it would fold to 7100).
                      PlotCase{2, 255, 32767, 128}, PlotCase{2, 228, 32618, 40},
                      PlotCase{5, 200, 32700, 0, 20000}, PlotCase{3, 0, -1, 0}, PlotCase{3, 1, -3, 254},
                      PlotCase{4, 5, -1, 250}, PlotCase{5, 0, -10, 0}, PlotCase{5, 255, 32767, 0},
                      PlotCase{6, 0, -1, 255}, PlotCase{6, 100, 1, 100}, PlotCase{6, 250, 100, 242}),
    [](const ::testing::TestParamInfo<PlotCase>& c) { return CaseName(c.param); });

TEST(PlotPixel, DrawsRowZeroAtTheBottomOnlyWithRealtimePlot) {
    GlobalSettings g;
    std::vector<uint8_t> pixels(4 * 3, 0);
    RecordingSurface surface;
    // The image is 3 rows of 4 pixels at (10, 20). Column 1 gives x = 11, and row 0 gives y = 20 +
    // 3 - 1 = 22, while the buffer itself keeps row 0 first.
    PlotPixel(g, &surface, pixels.data(), 10, 20, 1, 0, 3, 4, 7);
    ASSERT_EQ(surface.pixels.size(), 1u);
    EXPECT_EQ(surface.pixels[0].x, 11);
    EXPECT_EQ(surface.pixels[0].y, 22);
    EXPECT_EQ(surface.pixels[0].index, 7);
    EXPECT_EQ(pixels[1], 7);

    g.RealtimePlot = false;
    PlotPixel(g, &surface, pixels.data(), 10, 20, 2, 2, 3, 4, 9);
    // The count is still 1 from the first call: the byte is stored but not drawn.
    EXPECT_EQ(surface.pixels.size(), 1u);
    EXPECT_EQ(pixels[2 * 4 + 2], 9);
}

TEST(PlotPixel, WritesNothingWithoutSurfaceOrPixels) {
    GlobalSettings g;
    uint8_t pixel = 5;
    // A missing surface also stops the write to the buffer, so a caller that wants no display
    // still has to pass a surface.
    PlotPixel(g, nullptr, &pixel, 0, 0, 0, 0, 1, 1, 100);
    EXPECT_EQ(pixel, 5);
    RecordingSurface surface;
    PlotPixel(g, &surface, nullptr, 0, 0, 0, 0, 1, 1, 100);
    EXPECT_TRUE(surface.pixels.empty());
}

TEST(ScaleToIndex, TruncatesTowardZero) {
    GlobalSettings g;
    EXPECT_EQ(ScaleToIndex(g, 1.0), 231);
    EXPECT_EQ(ScaleToIndex(g, 0.99999), 230);
    EXPECT_EQ(ScaleToIndex(g, -0.001), 0);
    // The scale is 231, so -0.01 gives -2.31 and truncates to -2, where rounding down would give
    // -3.
    EXPECT_EQ(ScaleToIndex(g, -0.01), -2);
}

// The row form gives each value's ScaleToIndex, the values outside the 16-bit range and
// NaN included, in pairs and in a last odd one.
TEST(ScaleToIndex, TheRowFormGivesEachValuesIndex) {
    GlobalSettings g;
    const double values[] = {1.0,          0.99999, -0.001, -0.01, 141.9, -141.9, 1e6, -1e6,
                             std::nan(""), 0.5,     1e300,  -0.0,  142.0, 141.8,  0.25};
    constexpr int kCount = static_cast<int>(std::size(values));
    int16_t out[kCount];
    ScaleRowToIndex(g, values, out, kCount);
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(out[i], ScaleToIndex(g, values[i])) << values[i];
}

}  // namespace
}  // namespace pixloom::test
