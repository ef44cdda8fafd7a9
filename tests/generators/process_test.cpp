// The filters: Blur, Emboss, Matrix 3, Scramble and Trim Edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/function_list.h"
#include "program/generation.h"
#include "engine/plot_pixel.h"
#include "program/generate_rows.h"
#include "program/table_module.h"
#include "base/profile.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

using Pixels = std::vector<uint8_t>;

// Google Test builds a new fixture for each TEST_F, so settings, panel and image start afresh per
// test. Inside one test the loops share a single program, which is why they close functions, clear
// the host's records and put limits back between cases.
struct ProcessTest : ::testing::Test {
    Program& p() { return t.p(); }

    // Makes the image width x height with the given rows, row 0 (the bottom) first.
    void SetImage(int width, int height, const Pixels& pixels) {
        // The size is kept twice, in the buffer and in the settings, and both must agree. The
        // resize makes the buffer exactly width x height bytes: a short list is padded with zeros
        // and a long one is cut.
        PixelBuffer& image = p().images.image;
        image.pixels = pixels;
        image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        image.width = width;
        image.height = height;
        image.present = true;
        p().settings.ImageWidth = static_cast<int16_t>(width);
        p().settings.ImageHeight = static_cast<int16_t>(height);
    }
    // A non-flat picture: a few gradients and a scatter of bright points.
    void SetPattern(int width, int height) {
        Pixels px(static_cast<size_t>(width) * static_cast<size_t>(height));
        // The remainder keeps each index in 0..231. At column 2, row 1 the value is (14 + 3) ^ 2 =
        // 19.
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                px[static_cast<size_t>(r * width + c)] =
                    static_cast<uint8_t>(((c * 7 + r * 3) ^ (c * r)) % 232);
        SetImage(width, height, px);
    }
    // This is a reference to the live buffer that the filters rewrite, so a test that compares
    // before and after must take a copy before it runs anything.
    const Pixels& Image() { return p().images.image.pixels; }

    // The current function is closed before the next one opens. The cast is unchecked, so pass
    // only functions whose module is a TableModule.
    TableModule& Open(int function) {
        CloseFunction(p(), p().settings.CurrentFunction);
        OpenFunction(p(), function);
        return *static_cast<TableModule*>(p().Current());
    }
    // Keys are set after the module is opened and before the request, because SetByKey works on
    // the opened module. A parameter that is not named keeps the value the module opened with.
    void Run(int function, std::initializer_list<std::pair<const char*, const char*>> keys = {}) {
        TableModule& m = Open(function);
        for (const auto& [key, value] : keys) m.SetByKey(p(), key, value);
        GenerateRequest(p());
    }

    TestProgram t;
};

// The generator after `draws` draws from `seed`.
uint32_t StateAfter(int seed, long draws) {
    // Steps the generator one draw at a time, so the expected state does not depend on the jump
    // arithmetic of SharedRandom::Advance.
    SharedRandom r;
    r.Seed(seed);
    for (long i = 0; i < draws; ++i) r.Next();
    return r.State();
}

TEST_F(ProcessTest, EveryFilterIsInstalledWithItsSection) {
    struct Case {
        int function;
        const char* section;
    };
    // Emboss has no section, so both sides of the comparison turn a null pointer into "(none)";
    // building a std::string from null is undefined. The ASSERT on the module stops the test
    // before a missing one is dereferenced.
    for (const Case& c : {Case{kBlur, "blur"},
                          {kEmboss, nullptr},
                          {kMatrix3, "matrix3"},
                          {kScramble, "scramble"},
                          {kTrimEdges, "trim"}}) {
        ASSERT_NE(p().Module(c.function), nullptr) << c.function;
        const char* section = p().Module(c.function)->Section();
        EXPECT_EQ(section ? std::string(section) : "(none)", c.section ? c.section : "(none)");
    }
}

// ---- Blur

TEST_F(ProcessTest, BlurOfAFlatImageKeepsItFlat) {
    // The divisor is the weight plus 8, here 10, 8, 1, -2 and 108. On a flat image it cancels out,
    // even when negative: for -10 the sum is 8 * 77 - 10 * 77 = -154, and -154 / -2 = 77.
    for (const char* weight : {"2", "0", "-7", "-10", "100"}) {
        SetImage(6, 5, Pixels(30, 77));
        t.host.display.pixels.clear();
        Run(kBlur, {{"Center_Weight", weight}});
        EXPECT_EQ(Image(), Pixels(30, 77)) << weight;
        EXPECT_EQ(t.host.display.pixels.size(), 4u * 3u) << "only the inner pixels are written";
    }
}

TEST_F(ProcessTest, BlurWithWeightZeroAveragesTheEightNeighboursOfTheUnfilteredRows) {
    // Row 2 is computed from row 1 as it was: with the blurred row 1 it would be 9.
    SetImage(3, 4, {0, 0, 0, /**/ 8, 80, 8, /**/ 17, 160, 16, /**/ 0, 0, 0});
    // Row 1 sums 0 + 0 + 0 + 8 + 8 + 17 + 160 + 16 = 209, and 209 / 8 truncates to 26. Row 2 sums
    // 8 + 80 + 8 + 17 + 16 + 0 + 0 + 0 = 129, which gives 16.
    Run(kBlur, {{"Center_Weight", "0"}});
    EXPECT_EQ(Image(), (Pixels{0, 0, 0, /**/ 8, 26, 8, /**/ 17, 16, 16, /**/ 0, 0, 0}));
}

TEST_F(ProcessTest, BlurSumWrapsAtSixteenBits) {
    // (292 + 8) * 220 = 66000 keeps 464 in 16 bits: 464 / 300 = 1.
    SetImage(3, 3, Pixels(9, 220));
    Run(kBlur, {{"Center_Weight", "292"}});
    EXPECT_EQ(Image()[4], 1);
    EXPECT_EQ(Image()[0], 220);
}

TEST_F(ProcessTest, BlurWithWeightMinusEightLeavesTheImageButStillReseeds) {
    SetPattern(8, 6);
    const Pixels before = Image();
    // Weight -8 makes the divisor 0, so no pixel can be computed. The generator starts from
    // another seed here, so the final state shows that the run itself reseeded with 12 and made
    // 4096 draws.
    p().random.Seed(999);
    Run(kBlur, {{"Center_Weight", "-8"}});
    EXPECT_EQ(Image(), before);
    EXPECT_TRUE(t.host.messages.empty());
    EXPECT_EQ(p().random.State(), StateAfter(12, 4096));
}

TEST_F(ProcessTest, BlurAndMatrix3ReseedTheGeneratorThroughTheNoiseTables) {
    for (int function : {kBlur, kMatrix3}) {
        SetPattern(5, 5);
        p().settings.NoiseSeed = 321;
        p().random.Seed(1);
        Run(function);
        EXPECT_EQ(p().random.State(), StateAfter(321, 4096)) << function;
        // Also without an image: the tables are rebuilt before the image is looked at.
        p().images.image = PixelBuffer{};
        // Seeding again is needed because the first run already left the generator in the expected
        // state; without it the second check would pass even if nothing were rebuilt.
        p().random.Seed(1);
        Run(function);
        EXPECT_EQ(p().random.State(), StateAfter(321, 4096)) << function;
    }
}

// ---- Emboss

TEST_F(ProcessTest, EmbossOfAFlatImageIsMidPaletteExceptColumnZero) {
    // Each difference is 0, which leaves only the offset of half the palette, 232 / 2 = 116.
    // Column 0 has no left neighbour and keeps its 90, while the first and last rows are written
    // like the others.
    SetImage(5, 4, Pixels(20, 90));
    Run(kEmboss);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(Image()[static_cast<size_t>(r * 5 + c)], c == 0 ? 90 : 116);
}

TEST_F(ProcessTest, EmbossTakesRowOneAsTheRowBeforeRowZeroAndScalesByWeight) {
    const Pixels input = {10, 20, 30, /**/ 50, 60, 200};
    struct Case {
        const char* weight;
        Pixels expected;
    };
    // Each result is the difference times the weight, plus 116, clamped to 0..231. With weight 2,
    // 50 gives 216, 180 gives 476 and so 231, and -30 gives 56. Weight 0 gives the same picture as
    // weight 1, not a flat one.
    const Case cases[] = {
        // row 0 against row 1: 60 - 10 = 50, 200 - 20 = 180; row 1 against row 0 as it
        // was: 20 - 50 = -30, 30 - 60 = -30.
        {"2", {10, 216, 231, /**/ 50, 56, 56}},
        {"1", {10, 166, 231, /**/ 50, 86, 86}},
        {"0", {10, 166, 231, /**/ 50, 86, 86}},
        {"-0.5", {10, 91, 26, /**/ 50, 131, 131}},
        // The scaled difference and the mid-palette offset are 16-bit: 180 * 327 = 58860
        // wraps to -6676, and 50 * 653.1 + 116 = 32771 wraps to -32765; both clamp to 0.
        {"327", {10, 231, 0, /**/ 50, 0, 0}},
        {"653.1", {10, 0, 0, /**/ 50, 0, 0}},
    };
    for (const Case& c : cases) {
        SetImage(3, 2, input);
        Run(kEmboss, {{"Weight", c.weight}});
        EXPECT_EQ(Image(), c.expected) << c.weight;
    }
}

// ---- Matrix 3

TEST_F(ProcessTest, Matrix3PanelIsBuiltColumnByColumnWithItsRotateButton) {
    Open(kMatrix3);
    const Panel& panel = p().panel;
    // Slots run down the columns, so slot 4 is the centre, C22. The defaults add up to 9 - 8 = 1,
    // which leaves flat areas unchanged although the sum is never divided.
    const char* order[] = {"C11", "C21", "C31", "C12", "C22", "C32", "C13", "C23", "C33"};
    ASSERT_EQ(panel.FieldCount(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(panel.Slot(i).label, order[i]);
        EXPECT_EQ(panel.Text(i), i == 4 ? "9" : "-1");
    }
    EXPECT_EQ(panel.Slot(3).column, 29);
    EXPECT_EQ(panel.Slot(2).row, 11);
    ASSERT_EQ(panel.buttons.size(), 1u);
    EXPECT_EQ(panel.buttons[0].id, 7001);
    EXPECT_EQ(panel.buttons[0].caption, "Rotate");
    EXPECT_EQ(panel.buttons[0].left, 21 * panel.unitX);
    EXPECT_EQ(panel.buttons[0].top, 20 * panel.unitY);
    // The button belongs to the opened function, so closing must take it off the panel again.
    CloseFunction(p(), kMatrix3);
    EXPECT_TRUE(p().panel.buttons.empty());
}

TEST_F(ProcessTest, Matrix3CoefficientsWeighTheirMirroredNeighbours) {
    // A single coefficient of 1 copies one neighbour; row r + 1 is the row above.
    struct Case {
        const char* key;
        int dc, dr;
    };
    // The offsets are mirrored: C11 weighs the neighbour at column + 1, row + 1, and C33 the one
    // at column - 1, row - 1. Swapping them would turn an asymmetric matrix round.
    const Case cases[] = {{"C11", 1, 1},  {"C12", 0, 1},  {"C13", -1, 1}, {"C21", 1, 0},  {"C22", 0, 0},
                          {"C23", -1, 0}, {"C31", 1, -1}, {"C32", 0, -1}, {"C33", -1, -1}};
    for (const Case& c : cases) {
        SetPattern(5, 4);
        const Pixels before = Image();
        TableModule& m = Open(kMatrix3);
        // All nine are zeroed first, the tested one included, and only then is that one set to 1.
        // In the other order the loop would wipe it out.
        for (const char* k : {"C11", "C12", "C13", "C21", "C22", "C23", "C31", "C32", "C33"})
            m.SetByKey(p(), k, "0");
        m.SetByKey(p(), c.key, "1");
        GenerateRequest(p());
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 5; ++col) {
                // Border pixels lack a full 3 x 3 window and stay as they were. For an inner pixel
                // the source is the shifted index: with C11 at column 1, row 1 it is 2 * 5 + 2 =
                // 12.
                const bool inner = r >= 1 && r <= 2 && col >= 1 && col <= 3;
                const int source = inner ? (r + c.dr) * 5 + col + c.dc : r * 5 + col;
                EXPECT_EQ(Image()[static_cast<size_t>(r * 5 + col)], before[static_cast<size_t>(source)])
                    << c.key << " at " << col << "," << r;
            }
        CloseFunction(p(), kMatrix3);
    }
}

TEST_F(ProcessTest, Matrix3SumIsUndividedAndWrapsAtSixteenBits) {
    struct Case {
        const char* c22;
        uint8_t pixel;
        uint8_t expected;
    };
    const Case cases[] = {
        {"2", 50, 100},     // nothing divides the sum
        {"2", 150, 231},    // clamped to the palette
        {"300", 219, 164},  // 65700 keeps 164 in 16 bits
        {"200", 200, 0},    // 40000 reads as -25536
    };
    for (const Case& c : cases) {
        // A 3 x 3 image has one inner pixel, index 4. With the other eight coefficients at 0 its
        // sum is just C22 times the pixel; index 0 is a corner and must not change.
        SetImage(3, 3, Pixels(9, c.pixel));
        TableModule& m = Open(kMatrix3);
        for (const char* k : {"C11", "C12", "C13", "C21", "C23", "C31", "C32", "C33"})
            m.SetByKey(p(), k, "0");
        m.SetByKey(p(), "C22", c.c22);
        GenerateRequest(p());
        EXPECT_EQ(Image()[4], c.expected) << c.c22 << " x " << int(c.pixel);
        EXPECT_EQ(Image()[0], c.pixel);
        CloseFunction(p(), kMatrix3);
    }
}

TEST_F(ProcessTest, RotateTurnsTheRingClockwiseAndEightTurnsRestoreIt) {
    Open(kMatrix3);
    // Slot order is column by column: C11, C21, C31, C12, C22, C32, C13, C23, C33.
    const char* typed[] = {"11", "21", "31", "12", "22", "32", "13", "23", "33"};
    for (int i = 0; i < 9; ++i) p().panel.SetText(i, typed[i]);
    p().Current()->ModuleCommand(p(), 7001);
    // C11 <- C21, C12 <- C11, C13 <- C12, C23 <- C13, C33 <- C23, C32 <- C33, C31 <- C32,
    // C21 <- C31.
    const char* once[] = {"21", "31", "32", "11", "22", "33", "12", "13", "23"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(p().panel.Text(i), once[i]) << i;
    // One turn is already done and the ring has eight places, so seven more bring each text home.
    // The centre, 22, takes no part in the ring.
    for (int n = 0; n < 7; ++n) p().Current()->ModuleCommand(p(), 7001);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(p().panel.Text(i), typed[i]) << i;
    p().Current()->ModuleCommand(p(), 7002);  // not Rotate
    for (int i = 0; i < 9; ++i) EXPECT_EQ(p().panel.Text(i), typed[i]) << i;
}

// ---- The neighbourhood filters on many cores

// The filters as a plain loop: three row copies (two for Emboss) taken before the
// rows are rewritten, one row at a time, stopping after `rows` rows.
Pixels ThreeRowReference(const GlobalSettings& g, int function, double parameter, Pixels image, int W, int H,
                         int rows) {
    // The reference draws through the same PlotPixel as the plot modes require, but onto a null
    // surface, so nothing it draws is counted on the test's display.
    NullSurface surface;
    // A row outside the image comes back empty and must not be indexed. Emboss starts with an
    // empty row below row 0 and reads the row above instead, so the image needs at least two rows.
    auto copy = [&](int r) {
        return r >= 0 && r < H ? Pixels(image.begin() + r * W, image.begin() + (r + 1) * W) : Pixels();
    };
    const bool emboss = function == kEmboss;
    // Blur and Matrix 3 need a row on both sides, so they skip the first and last rows. Emboss
    // visits all rows, and its columns run from 1 to the right edge because it looks only to the
    // left.
    const int first = emboss ? 0 : 1, last = emboss ? H - 1 : H - 2;
    Pixels below = copy(first - 1), row = copy(first), above = copy(first + 1);
    for (int r = first; r <= last && rows > 0; ++r, --rows) {
        for (int c = 1; c <= (emboss ? W - 1 : W - 2); ++c) {
            int v = 0;
            if (function == kBlur) {
                const int k = static_cast<int>(parameter);
                // The sum is cut to 16 bits before the division, as the filter does. The parameter
                // must not be -8 here, since nothing guards the division by k + 8.
                const int16_t sum =
                    static_cast<int16_t>(below[c - 1] + below[c] + below[c + 1] + row[c - 1] + row[c + 1] +
                                         above[c - 1] + above[c] + above[c + 1] + k * row[c]);
                v = sum / (k + 8);
            } else if (function == kEmboss) {
                const Pixels& before = r == 0 ? above : below;
                int m = before[c] - row[c - 1];
                // The scaled difference is truncated toward zero before the offset is added: with
                // weight 1.5, -3 becomes -4 and then 112. There is no 16-bit wrap here, which is
                // enough for the weights of 1.5 and -1.5 it is called with, as differences stay
                // within 231.
                m = static_cast<int>(parameter * m) + g.ColorCount / 2;
                v = std::clamp(m, 0, g.ColorCount - 1);
            } else {  // Matrix 3 with C12 = parameter, C22 = 9, the rest -1
                const int k12 = static_cast<int>(parameter);
                const int m = -above[c - 1] + k12 * above[c] - above[c + 1] - row[c - 1] + 9 * row[c] -
                              row[c + 1] - below[c - 1] - below[c] - below[c + 1];
                v = std::clamp(m, 0, g.ColorCount - 1);
            }
            PlotPixel(g, &surface, image.data(), 0, 0, c, r, H, W, static_cast<int16_t>(v));
        }
        // The saved copy becomes the row below, because the image already holds the new values of
        // row r. Row r + 2 can still be read from the image, since writing has only reached row r.
        below = row;
        row = above;
        above = copy(r + 2);
    }
    return image;
}

TEST_F(ProcessTest, NeighbourhoodFiltersMatchTheThreeRowLoopOnOneCoreAndOnThePool) {
    const int W = 200, H = 100;  // large enough for the pool to take rows in batches
    struct Case {
        int function;
        const char* key;
        const char* value;
    };
    const Case cases[] = {{kBlur, "Center_Weight", "3"},
                          {kBlur, "Center_Weight", "-3"},
                          {kEmboss, "Weight", "1.5"},
                          {kEmboss, "Weight", "-1.5"},
                          {kMatrix3, "C12", "2"}};
    for (int abortAfter : {0, 37})
        for (int16_t mode = 0; mode <= 6; ++mode)  // Mix, XOR, Modulus and Filter read the old pixel
            for (const Case& c : cases) {
                SetPattern(W, H);
                p().settings.PlotMode = mode;
                // The reference takes the image by value, so the live picture is untouched.
                // Without an abort the limit is H rows, more than Blur and Matrix 3 visit, so it
                // never cuts the loop short.
                const Pixels expected = ThreeRowReference(p().settings, c.function, std::atof(c.value),
                                                          Image(), W, H, abortAfter ? abortAfter : H);
                std::vector<size_t> drawn;
                for (int threads : {1, 4}) {
                    SetParallelThreads(threads);
                    // The pattern is drawn again for each thread count because the previous run
                    // rewrote the image in place.
                    SetPattern(W, H);
                    t.host.display.pixels.clear();
                    t.host.input.clear();
                    if (abortAfter) {
                        // The queue holds 36 empty events and then Escape, so the stop comes with
                        // the 37th event. The reference is given 37 rows to match.
                        t.host.input.resize(static_cast<size_t>(abortAfter - 1));
                        t.host.input.push_back({InputEvent::Kind::KeyDown, InputEvent::Escape});
                    }
                    Run(c.function, {{c.key, c.value}});
                    EXPECT_EQ(Image(), expected) << c.function << " " << c.value << " mode " << mode
                                                 << " abort " << abortAfter << " threads " << threads;
                    drawn.push_back(t.host.display.pixels.size());
                    CloseFunction(p(), c.function);
                }
                EXPECT_EQ(drawn[0], drawn[1]) << c.function << " abort " << abortAfter;
                if (abortAfter) {
                    // 37 rows of at most 199 pixels are 7363, below 200 * 50 = 10000, so this
                    // shows that the stop really cut the run short and that the pool did not show
                    // rows beyond it.
                    EXPECT_LT(drawn[0], static_cast<size_t>(W * (H / 2)));
                }
            }
    // The thread count is not part of the fixture's program, so it has to be reset here or it
    // would carry over into later tests.
    SetParallelThreads(0);
}

// Without room to copy every row, the filters slide a window of three row copies
// along, on one core and on many: the same picture, with no message.
TEST_F(ProcessTest, NeighbourhoodFiltersWithRoomForAFewRowsOnlySlideAWindow) {
    const int W = 200, H = 100;
    const std::pair<int, const char*> cases[] = {{kBlur, "3"}, {kEmboss, "-1.5"}, {kMatrix3, "2"}};
    for (int threads : {1, 4})
        for (const auto& [function, value] : cases) {
            SetParallelThreads(threads);
            SetPattern(W, H);
            const char* key = function == kBlur ? "Center_Weight" : function == kEmboss ? "Weight" : "C12";
            const Pixels expected =
                ThreeRowReference(p().settings, function, std::atof(value), Image(), W, H, H);
            // The limit is 4000 bytes, while copies of all rows would take 200 * 100 = 20000. It
            // is set after the reference has been computed and lifted again before the next case.
            p().images.allocationLimit = 2 * W * 10;  // a few rows of copies and values, not all rows
            t.host.messages.clear();
            Run(function, {{key, value}});
            EXPECT_EQ(Image(), expected) << function << " threads " << threads;
            EXPECT_TRUE(t.host.messages.empty()) << function;
            p().images.allocationLimit = size_t(1) << 34;
            CloseFunction(p(), function);
        }
    SetParallelThreads(0);
}

TEST_F(ProcessTest, NeighbourhoodFiltersWithoutMemoryForRowCopiesSayItAndLeaveTheImage) {
    for (int function : {kBlur, kEmboss, kMatrix3}) {
        SetPattern(40, 20);
        const Pixels before = Image();
        p().images.allocationLimit = 2 * 40;  // less than the row copies need
        t.host.messages.clear();
        Run(function);
        EXPECT_EQ(Image(), before) << function;
        // This is an ASSERT because the next line indexes the first message.
        ASSERT_EQ(t.host.messages.size(), 1u) << function;
        EXPECT_EQ(t.host.messages[0].caption, "Error");
        p().images.allocationLimit = size_t(1) << 34;
    }
}

TEST_F(ProcessTest, FiltersLeaveImagesTooSmallForTheirWindowAlone) {
    struct Case {
        int function;
        int width, height;
    };
    // Blur and Matrix 3 need three pixels each way. Emboss and Trim Edges need two: with one row
    // or one column there is no neighbour to compare with or copy from.
    const Case cases[] = {{kBlur, 2, 5},   {kBlur, 5, 2},   {kMatrix3, 2, 5},   {kMatrix3, 5, 1},
                          {kEmboss, 5, 1}, {kEmboss, 1, 5}, {kTrimEdges, 1, 5}, {kTrimEdges, 5, 1}};
    for (const Case& c : cases) {
        SetPattern(c.width, c.height);
        const Pixels before = Image();
        Run(c.function);
        EXPECT_EQ(Image(), before) << c.function << " " << c.width << "x" << c.height;
        CloseFunction(p(), c.function);
    }
}

// ---- Scramble

TEST_F(ProcessTest, ScrambleWithScaleOneChangesNothingButDrawsTwicePerPixel) {
    SetPattern(7, 5);
    const Pixels before = Image();
    // Scale is the share of the pixel's own value, so 1 leaves nothing for the neighbour. The two
    // draws per pixel are still made, 2 * 35 = 70 here, which keeps the random sequence
    // independent of Scale.
    Run(kScramble, {{"Scale", "1"}, {"Seed", "77"}});
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(p().random.State(), StateAfter(77, 2 * 7 * 5));
}

TEST_F(ProcessTest, ScrambleWithScaleZeroTakesARandomNeighbourInPlace) {
    // Column offset drawn first, then the row offset; clamped at the borders; a
    // neighbour already visited gives its new value.
    const int W = 4, H = 3;
    SetPattern(W, H);
    Pixels expected = Image();
    SharedRandom r;
    // Run sets only Scale below, so this must be the module's default Seed.
    r.Seed(2934);
    for (int row = 0; row < H; ++row)
        for (int c = 0; c < W; ++c) {
            // The remainder less 1 gives -1, 0 or 1. The two draws stand in separate statements
            // because their order decides which offset each one becomes.
            const int sc = std::clamp(c + r.Next() % 3 - 1, 0, W - 1);
            const int sr = std::clamp(row + r.Next() % 3 - 1, 0, H - 1);
            expected[static_cast<size_t>(row * W + c)] = expected[static_cast<size_t>(sr * W + sc)];
        }
    Run(kScramble, {{"Scale", "0"}});
    EXPECT_EQ(Image(), expected);
    // Guards against an empty success: a picture of one single colour would say little about which
    // neighbour was taken.
    EXPECT_NE(Image(), Pixels(Image().size(), Image()[0]));
}

TEST_F(ProcessTest, ScrambleBlendTruncates) {
    // In doubles 0.3 * 3 + 3 * (1 - 0.3) is a little below 3.
    SetImage(3, 3, Pixels(9, 3));
    // A later pixel may draw a neighbour that has already become 2. Then 0.9 + 1.4 = 2.3 also
    // truncates to 2, so the result does not depend on the seed.
    Run(kScramble, {{"Scale", "0.3"}});
    EXPECT_EQ(Image(), Pixels(9, 2));
}

// ---- Trim Edges

TEST_F(ProcessTest, TrimEdgesRepeatsInnerNeighboursAndCornersTakeCopiedValues) {
    const Pixels input = {1, 2, 3, 4, /**/ 5, 6, 7, 8, /**/ 9, 10, 11, 12};
    SetImage(4, 3, input);
    Run(kTrimEdges);
    // The columns are copied first, so row 1 becomes 6, 6, 7, 7. The bottom and top rows then
    // repeat that row, and the corners get 6 and 7 rather than the 5 and 8 of the input.
    EXPECT_EQ(Image(), (Pixels{6, 6, 7, 7, /**/ 6, 6, 7, 7, /**/ 6, 6, 7, 7}));

    SetImage(4, 3, input);
    Run(kTrimEdges, {{"Trim_X0", "0"}, {"Trim_Y0", "0"}, {"Trim_X1", "0"}, {"Trim_Y1", "0"}});
    EXPECT_EQ(Image(), input);

    SetImage(4, 3, input);
    // A flag counts as set when it is not zero, so -3 turns the bottom copy on: row 0 becomes row
    // 1 and the rest stays.
    Run(kTrimEdges, {{"Trim_X0", "0"}, {"Trim_Y0", "-3"}, {"Trim_X1", "0"}, {"Trim_Y1", "0"}});
    EXPECT_EQ(Image(), (Pixels{5, 6, 7, 8, /**/ 5, 6, 7, 8, /**/ 9, 10, 11, 12}));
}

TEST_F(ProcessTest, TrimEdgesGoesLeftRightBottomTopWithoutAbortCheck) {
    // In Mix 50% each copy blends with the pixel, so the order shows: any other order
    // of the four steps gives another picture.
    SetImage(2, 2, {10, 40, /**/ 40, 10});
    p().settings.PlotMode = 2;
    t.host.input.push_back({InputEvent::Kind::KeyDown, InputEvent::Escape});
    t.host.inputChecks.clear();
    Run(kTrimEdges);
    // Halves go up. Left makes column 0 25 and 25; right makes column 1 33 (32.5) and 18 (17.5);
    // bottom mixes 33 with 18 into 26 (25.5); top mixes 18 with 26 into 22. The waiting Escape
    // stops none of it.
    EXPECT_EQ(Image(), (Pixels{25, 26, /**/ 25, 22}));
    EXPECT_TRUE(t.host.inputChecks.empty());
}

// ---- Script keys and stored sets

TEST_F(ProcessTest, ScriptKeysReachTheirOwnParameterOnly) {
    struct Case {
        int function;
        const char* key;
        const char* value;
        int slot;
        const char* text;
    };
    // Keys match whatever their case, but otherwise exactly. A slot of -1 equals no panel index,
    // so for an unknown key each field is compared with its earlier text and the null text is
    // never used.
    const Case cases[] = {
        {kBlur, "center_weight", "-5", 0, "-5"},
        {kEmboss, "WEIGHT", "0.25", 0, "0.25"},
        {kScramble, "Seed", "12", 0, "12"},
        {kScramble, "scale", "0.75", 1, "0.75"},
        {kTrimEdges, "Trim_X0", "0", 0, "0"},
        {kTrimEdges, "trim_y0", "0", 1, "0"},
        {kTrimEdges, "TRIM_X1", "0", 2, "0"},
        {kTrimEdges, "Trim_y1", "0", 3, "0"},
        {kMatrix3, "c12", "5", 3, "5"},
        {kMatrix3, "C31", "5", 2, "5"},
        // No such key here: nothing changes.
        {kBlur, "Center Weight", "5", -1, nullptr},
        {kBlur, "Noise_Seed", "5", -1, nullptr},
        {kEmboss, "Scale", "5", -1, nullptr},
        {kScramble, "Noise_Seed", "5", -1, nullptr},
        {kTrimEdges, "Trim_X", "0", -1, nullptr},
        {kMatrix3, "C44", "5", -1, nullptr},
    };
    for (const Case& c : cases) {
        TableModule& m = Open(c.function);
        std::vector<std::string> before;
        for (int i = 0; i < p().panel.FieldCount(); ++i) before.push_back(p().panel.Text(i));
        const GlobalSettings settings = p().settings;
        m.SetByKey(p(), c.key, c.value);
        for (int i = 0; i < p().panel.FieldCount(); ++i)
            EXPECT_EQ(p().panel.Text(i), i == c.slot ? c.text : before[static_cast<size_t>(i)])
                << c.key << " slot " << i;
        // Blur and Matrix 3 seed their tables from NoiseSeed, yet a filter must not let a script
        // key change this shared setting.
        EXPECT_EQ(p().settings.NoiseSeed, settings.NoiseSeed) << c.key;
        CloseFunction(p(), c.function);
        if (c.slot >= 0) {  // put the default back for the next case
            Open(c.function).SetByKey(p(), c.key, before[static_cast<size_t>(c.slot)]);
            CloseFunction(p(), c.function);
        }
    }
}

TEST_F(ProcessTest, SetsAreStoredInTheirOwnFormatsWithoutTheSharedTail) {
    struct Case {
        int function;
        std::initializer_list<std::pair<const char*, const char*>> keys;
        const char* section;
        const char* record;
    };
    // The order in a record is not the order of the slots: Matrix 3 is stored row by row, and
    // Scramble puts Scale before Seed. Parameters that are not named appear with their defaults,
    // such as 0.50000 for Scale.
    const Case cases[] = {
        {kBlur, {{"Center_Weight", "-3"}}, "blur", "-3"},
        {kMatrix3,
         {{"C11", "11"},
          {"C12", "12"},
          {"C13", "13"},
          {"C21", "21"},
          {"C22", "22"},
          {"C23", "23"},
          {"C31", "31"},
          {"C32", "32"},
          {"C33", "33"}},
         "matrix3",
         "11,12,13,21,22,23,31,32,33"},
        {kScramble, {{"Seed", "-7"}}, "scramble", "0.50000,-7"},
        {kTrimEdges, {{"Trim_Y0", "0"}, {"Trim_X1", "5"}}, "trim", "1,0,5,1"},
    };
    for (const Case& c : cases) {
        TableModule& m = Open(c.function);
        for (const auto& [key, value] : c.keys) m.SetByKey(p(), key, value);
        m.SaveSet(p(), "mine");
        EXPECT_EQ(ProfileReadString(p().settingsPath, c.section, "mine"), c.record);
        CloseFunction(p(), c.function);
    }
}

TEST_F(ProcessTest, EmbossStoresNothing) {
    TableModule& m = Open(kEmboss);
    m.SaveSet(p(), "mine");
    SaveLastSet(p(), kEmboss);
    // Not even an empty file may appear. The load that follows finds nothing to read and must
    // leave the typed weight as it is.
    EXPECT_FALSE(std::filesystem::exists(p().settingsPath));
    m.SetByKey(p(), "Weight", "3");
    m.LoadSet(p(), "mine");
    EXPECT_EQ(p().panel.Text(0), "3.0");
}

TEST_F(ProcessTest, LoadingSetsReadsTheirFieldsAndLeavesPaletteWaveAndPlotModeAlone) {
    // The threes after the filters' own fields stand where other functions might keep shared
    // settings, and loading must ignore them. Fractions are cut for whole-number fields: 7.9 gives
    // 7, -9.9 gives -9 and 12.7 gives 12.
    ProfileWrite(p().settingsPath, "blur", {{"s", "7.9"}, {"e", "1e2"}});
    ProfileWrite(p().settingsPath, "matrix3", {{"s", "1.5,2,3,4,5,6,7,8,-9.9,3,3,3,3,3,3"}});
    ProfileWrite(p().settingsPath, "scramble", {{"s", "0.25,12.7,3,3,3,3,3,3"}});
    ProfileWrite(p().settingsPath, "trim", {{"s", "0,1e2,2.9,1,3,3,3,3,3,3"}});
    struct Case {
        int function;
        const char* name;
        std::vector<const char*> texts;
    };
    const Case cases[] = {
        {kBlur, "s", {"7"}},
        {kBlur, "e", {"100"}},  // through a real
        // Slots go column by column; the record row by row.
        {kMatrix3, "s", {"1", "4", "7", "2", "5", "8", "3", "6", "-9"}},
        {kScramble, "s", {"12", "0.25"}},
        {kTrimEdges, "s", {"0", "1", "2", "1"}},  // decimal integers: "1e2" is 1
    };
    p().settings.WaveType = 4;
    p().settings.PlotMode = 3;
    p().settings.PaletteType = 2;
    ASSERT_GT(p().palette.table.size(), 5u);
    p().palette.table[5] = {1, 2, 3, 0};  // a rebuilt palette would lose this
    const GlobalSettings settings = p().settings;
    // The counters are read after the setup above, so only updates caused by loading a set would
    // change them.
    const int checkMarks = t.host.checkMarkUpdates;
    const int paletteChanges = t.host.paletteChanges;
    for (const Case& c : cases) {
        TableModule& m = Open(c.function);
        m.LoadSet(p(), c.name);
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(p().panel.Text(static_cast<int>(i)), c.texts[i]) << c.function << " slot " << i;
        CloseFunction(p(), c.function);
    }
    EXPECT_EQ(p().settings.WaveType, settings.WaveType);
    EXPECT_EQ(p().settings.PlotMode, settings.PlotMode);
    EXPECT_EQ(p().settings.PaletteType, settings.PaletteType);
    EXPECT_EQ(p().settings.ColorCount, settings.ColorCount);
    EXPECT_EQ(p().settings.PaletteSeed, settings.PaletteSeed);
    EXPECT_EQ(p().settings.NoiseWaveSeed, settings.NoiseWaveSeed);
    EXPECT_EQ(p().palette.table[5].red, 1);
    EXPECT_EQ(t.host.checkMarkUpdates, checkMarks);
    EXPECT_EQ(t.host.paletteChanges, paletteChanges);
}

TEST_F(ProcessTest, FiltersDrawNothingWithoutAnImage) {
    for (int function : {kBlur, kEmboss, kMatrix3, kScramble, kTrimEdges}) {
        // The image is dropped anew for each filter. Having no image is not an error, unlike
        // running out of memory for the row copies, so no message is expected.
        p().images.image = PixelBuffer{};
        t.host.display.pixels.clear();
        Run(function);
        EXPECT_TRUE(t.host.display.pixels.empty()) << function;
        EXPECT_TRUE(t.host.messages.empty()) << function;
        CloseFunction(p(), function);
    }
}

}  // namespace
}  // namespace pixloom::test
