// Pictures at the edges of the 16-bit integers: a sum of two 16-bit values wraps before
// it is clamped, compared or halved; and Parkay's rings where there is no root to take.
// Every expected pixel below was worked out from the documented arithmetic (the draws
// of the shared generator, then the steps in order), not read off a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/program.h"
#include "program/script.h"
#include "waves/wave_shape.h"
#include "support/test_names.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

struct Pixel {
    int column, row, value;
};

struct WrapCase {
    const char* what;
    std::vector<std::string> lines;  // run on a fresh 32 x 20 image
    std::vector<Pixel> pixels;
    int counted = -1;  // when not -1: how many pixels of the picture hold this value
    int count = 0;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.what; }

class SixteenBitPictures : public ::testing::TestWithParam<WrapCase> {};

TEST_P(SixteenBitPictures, WrapBeforeTheyAreClampedComparedOrHalved) {
    const WrapCase& c = GetParam();
    TestProgram t;
    Program& p = t.p();
    RunScriptLine(p, "!Image 32 20");
    for (const std::string& line : c.lines) RunScriptLine(p, line);
    PixelBuffer& image = p.images.image;
    for (const Pixel& px : c.pixels)
        EXPECT_EQ(image.at(px.column, px.row), px.value) << "at (" << px.column << ", " << px.row << ")";
    if (c.counted >= 0) {
        int n = 0;
        for (uint8_t v : image.pixels) n += v == c.counted;
        EXPECT_EQ(n, c.count) << "pixels holding " << c.counted;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SixteenBitPictures,
    ::testing::Values(
        // Seed 2332 starts from 40. A step of 32767 from v: down clamps to 0; up wraps
        // to a negative number (v >= 1) and clamps to 0, or reaches 32767 from 0 and
        // clamps to 231. So 40 becomes 0, the next step up from 0 gives 231, and a
        // later row is 231 only where its average is 0 and the step goes up.
        WrapCase{"Waterfall, Grain 32767",
                 {"/waterfall", "Grain 32767", "!Generate"},
                 {{0, 0, 0}, {1, 0, 231}, {2, 0, 0}, {3, 0, 231}, {20, 1, 0}, {21, 1, 231}},
                 231,
                 164},
        // 500 - (-32300) = 32800 is compared in full: every draw is below it, so every
        // step goes down by 10: row 0 runs 30, 20, 10, 0, 0, ..; row 1 starts from the
        // averages of the row before it, (40 + 30) / 2 - 10 = 25 and (40 + 30 + 20) / 3
        // - 10 = 20; row 2 keeps 12 and 8, and from row 3 on every pixel is 0: 8 of the
        // 640 pixels are not 0.
        WrapCase{"Waterfall, Fade -32300: always steps down",
                 {"/waterfall", "Fade -32300", "!Generate"},
                 {{0, 0, 30}, {1, 0, 20}, {2, 0, 10}, {3, 0, 0}, {0, 1, 25}, {1, 1, 20}, {2, 1, 10}},
                 0,
                 632},
        // Seed 50: the line starts 147, 59, 108, 26. Where a pixel holds 231 and the
        // next step is up by 32719 (Random % 32767), the sum wraps to -32586: 0.
        WrapCase{"Streaks, Grain 32767",
                 {"/streaks", "Grain 32767", "!Generate"},
                 {{0, 0, 147}, {1, 0, 59}, {30, 4, 231}, {30, 5, 0}, {10, 9, 231}, {10, 10, 0}},
                 0,
                 317},
        // Every step goes down by Random % 10, the same sizes that a Fade of 0 gives
        // in the other direction where its steps went up.
        WrapCase{"Streaks, Fade -32300: always steps down",
                 {"/streaks", "Fade -32300", "!Generate"},
                 {{0, 1, 141}, {1, 1, 57}, {2, 1, 108}, {3, 1, 25}, {0, 19, 68}, {1, 19, 0}}},
        // The second point set, (31, 9): base (c21 + c22) / 2 = 170 and displacement
        // trunc(d * 231) = 32675; 170 + 32675 wraps to -32691, clamped to 1.
        WrapCase{"Plasma, Seed 17, Scale 300",
                 {"/plasma", "Seed 17", "Scale 300", "!Generate"},
                 {{15, 9, 231}, {31, 9, 1}}},
        // At (12, 18) Scramble gives trunc(999 * 135 + 168 * (1 - 999)) = -32799,
        // 32737 in 16 bits; Mix 50% then takes 135 + 32737 + 1 = 32873, -32663 in 16
        // bits, halved toward zero -16331, whose low byte is 53.
        WrapCase{"Mix 50% of a Scramble with Scale 999",
                 {"/static", "!Generate", "!Plot_Mode Mix50", "/scramble", "Scale 999", "!Generate"},
                 {{0, 0, 147}, {1, 0, 180}, {12, 18, 53}}}),
    [](const ::testing::TestParamInfo<WrapCase>& c) { return TestName(c.param.what); });

// Parkay on 64 x 40 with 16 x 16 blocks and no noise: 4 x 2 blocks, and the ring
// centres drawn from Noise Seed 12. With Frequency 2 at -6 the ring's argument
// 6.283185307 * (fy * dy * dy + fx * dx * dx) is negative in 699 of the 2048 pixels,
// 443 of them in the upper-half blocks (i + j odd), which otherwise never go below
// IndexScale / 2. There every shape plots 0, and the plot mode combines it like any
// value: XOR over a Static picture keeps that picture.
TEST(SixteenBitParkay, NoRootPlotsZeroWhateverTheWaveShape) {
    for (const ChoiceNames& kind : kWaveKindNames) {
        const std::string shape(kind.script);
        SCOPED_TRACE(shape);
        for (const bool overStatic : {false, true}) {
            TestProgram t;
            Program& p = t.p();
            RunScriptLine(p, "!Image 64 40");
            if (overStatic) {
                RunScriptLine(p, "/static");
                RunScriptLine(p, "!Generate");
                RunScriptLine(p, "!Plot_Mode XOR");
            }
            RunScriptLine(p, "!Wave_Type " + shape);
            for (const char* line :
                 {"/parkay", "Frequency_2 -6", "Noise_Scale 0", "Block_X 16", "Block_Y 16", "!Generate"})
                RunScriptLine(p, line);
            PixelBuffer& image = p.images.image;
            if (overStatic) {
                EXPECT_EQ(image.at(0, 31), 119);  // Static's pixels there
                EXPECT_EQ(image.at(63, 0), 230);
                continue;
            }
            int zeros = 0;
            for (int r = 0; r < 32; ++r)
                for (int c = 0; c < 64; ++c)
                    if ((c / 16 + r / 16) % 2 == 1) zeros += image.at(c, r) == 0;
            EXPECT_EQ(zeros, 443);
            EXPECT_EQ(image.at(0, 31), 0);
            EXPECT_EQ(image.at(63, 0), 0);
        }
    }
}

}  // namespace
}  // namespace pixloom::test
