// Clouds, Fire, Marble, Parkay, Swirl and Wood: their keys and records, and the
// properties of their pictures that follow from the formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/function_list.h"
#include "program/generation.h"
#include "base/number_text.h"
#include "program/generate_rows.h"
#include "program/table_module.h"
#include "base/profile.h"
#include "support/golden.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

constexpr uint8_t kUntouched = 250;  // beyond every index the palette can give

struct NaturalTest : ::testing::Test {
    Program& p() { return t.p(); }
    TableModule& Open(int n) {
        OpenFunction(p(), n);
        return *static_cast<TableModule*>(p().Module(n));
    }
    // Types a value into a field, as a user would.
    void Type(int slot, const std::string& text) { p().panel.SetText(slot, text); }
    // A fresh image of the given size, every pixel kUntouched, then one full generation.
    const PixelBuffer& Render(int width, int height) {
        Prepare(width, height);
        GenerateRequest(p());
        return p().images.image;
    }
    void Prepare(int width, int height) {
        AllocateImage(p(), width, height);
        std::fill(p().images.image.pixels.begin(), p().images.image.pixels.end(), kUntouched);
        t.host.display.pixels.clear();
    }
    int At(int column, int row) { return p().images.image.at(column, row); }
    TestProgram t;
};

// ---------------------------------------------------------------------------------
// Script keys and records

struct ModuleCase {
    int function;
    const char* section;
    std::vector<const char*> keys;      // one per panel slot, in creation order
    std::vector<const char*> deadKeys;  // keys that must change nothing here
    const char* defaultRecord;
    std::vector<int> unstoredSlots;  // slots the record does not hold
};

const std::vector<ModuleCase>& Modules() {
    static const std::vector<ModuleCase> cases = {
        {kClouds,
         "clouds",
         {"Thickness", "Noise_Seed", "Octaves", "NScale_X", "NScale_Y", "Offset"},
         {"Mode", "Noise_Scale", "Frequency", "Flicker"},
         "3.00000,1.00000,2.00000,0.00000,0,0,232,2292,20,0",
         {1, 2}},
        {kFire,
         "fire",
         {"Flicker", "Noise_seed", "ocatves", "NScale_X", "NScale_Y", "Offset"},
         {"Octaves", "Thickness", "Noise_Scale"},
         "3.00000,3.00000,12,4,0,0,232,2292,20,0",
         {0, 5}},
        {kMarble,
         "marble",
         {"Frequency", "Noise_Scale", "Noise_Seed", "Octaves", "NScale_X", "NScale_Y", "Offset"},
         {"Frequency_1", "Thickness", "ocatves"},
         "1.00000,2.00000,4.00000,4.00000,12,4,0,0,232,2292,20,0,0.00000",
         {}},
        {kParkay,
         "parkay",
         {"Frequency_1", "Frequency_2", "Noise_Scale", "Noise_Seed", "Octaves", "NScale_X", "NScale_Y",
          "Block_X", "Block_Y"},
         {"Offset", "Frequency", "Block"},
         "50.0000,2.00000,4.00000,3.00000,3.00000,32,32,0,0,232,2292,20,0",
         {3, 4}},
        {kSwirl,
         "swirl",
         {"Frequency_1", "Twist", "Noise_Scale", "Noise_Seed", "Octaves", "NScale_X", "NScale_Y", "Offset",
          "Noise_Freq"},
         {"Frequency_X", "Frequency_2", "Flicker"},
         "1.00000,5.00000,0.00000,0.00000,12,4,0.00000,3.00000,3.00000,0,0,232,2292,20,0",
         {}},
        {kWood,
         "wood",
         {"Frequency_X", "Frequency_Y", "Noise_Scale", "Noise_Seed", "Octaves", "NScale_X", "NScale_Y"},
         {"Offset", "Frequency_1", "Twist"},
         "10.0000,2.00000,2.00000,3.00000,3.00000,0,0,232,2292,20,0",
         {3, 4}},
    };
    return cases;
}

std::vector<std::string> Texts(const Panel& panel) {
    std::vector<std::string> texts;
    for (int i = 0; i < panel.FieldCount(); ++i) texts.push_back(panel.Text(i));
    return texts;
}

// Each field as "label@column,row=text": the text shows the default and the kind
// (integers without a decimal point).
std::vector<std::string> Layout(const Panel& panel) {
    std::vector<std::string> slots;
    for (int i = 0; i < panel.FieldCount(); ++i) {
        const PanelSlot& s = panel.Slot(i);
        if (s.kind == SlotKind::Caption) continue;
        slots.push_back(s.label + "@" + std::to_string(s.column) + "," + std::to_string(s.row) + "=" +
                        s.text);
    }
    return slots;
}

TEST_F(NaturalTest, PanelsHoldTheirFieldsInPlaceWithTheirDefaults) {
    const std::pair<int, std::vector<std::string>> cases[] = {
        {kClouds,
         {"Thickness@18,3=3.0", "Noise Seed@18,7=12", "Octaves@18,11=4", "NScale X@18,15=1.0",
          "NScale Y@18,19=2.0", "Offset@40,3=0.0"}},
        {kFire,
         {"Flicker@18,3=1.0", "Noise Seed@18,7=12", "Octaves@18,11=4", "NScale X@18,15=3.0",
          "NScale Y@18,19=3.0", "Offset@18,23=0.0"}},
        {kMarble,
         {"Frequency@18,3=1.0", "Noise Scale@18,7=2.0", "Noise Seed@18,11=12", "Octaves@18,15=4",
          "NScale X@18,19=4.0", "NScale Y@18,23=4.0", "Offset@40,3=0.0"}},
        {kParkay,
         {"Frequency 1@18,3=50.0", "Frequency 2@18,7=2.0", "Noise Scale@18,11=4.0", "Noise Seed@18,15=12",
          "Octaves@18,19=4", "NScale X@18,23=3.0", "NScale Y@18,27=3.0", "Block X@40,3=32",
          "Block Y@40,7=32"}},
        {kSwirl,
         {"Frequency 1@18,3=1.0", "Twist@18,7=5.0", "Noise Scale@18,11=0.0", "Noise Seed@40,3=12",
          "Octaves@40,7=4", "NScale X@40,11=3.0", "NScale Y@40,15=3.0", "Offset@18,15=0.0",
          "Noise Freq@18,19=0.0"}},
        {kWood,
         {"Frequency X@18,3=10.0", "Frequency Y@18,7=2.0", "Noise Scale@18,11=2.0", "Noise Seed@18,15=12",
          "Octaves@18,19=4", "NScale X@18,23=3.0", "NScale Y@18,27=3.0"}},
    };
    const Panel& panel = p().panel;
    const int X = panel.unitX, Y = panel.unitY;
    for (const auto& [function, expected] : cases) {
        SCOPED_TRACE(function);
        Open(function);
        EXPECT_EQ(Layout(panel), expected);
        ASSERT_EQ(panel.modeBox.present, function == kClouds);
        if (function == kClouds) {
            EXPECT_EQ(panel.modeBox.items, (std::vector<std::string>{"Normal", "Symetrical"}));
            EXPECT_EQ(panel.modeBox.selected, 0);
            EXPECT_EQ((std::vector<int>{panel.modeBox.left, panel.modeBox.top, panel.modeBox.width,
                                        panel.modeBox.height}),
                      (std::vector<int>{52 * X, 27 * Y, 20 * X, 8 * Y}));
            const PanelSlot& caption = panel.Slot(panel.FieldCount() - 1);
            EXPECT_EQ(caption.kind, SlotKind::Caption);
            EXPECT_EQ(caption.label, "Mode");
            EXPECT_EQ(caption.labelX, 51 * X);
            EXPECT_EQ(caption.labelY, 27 * Y + (3 * Y - panel.scrollBarHeight) / 2 + 1);
        }
        EXPECT_TRUE(panel.buttons.empty());
        CloseFunction(p(), function);
        EXPECT_EQ(panel.FieldCount(), 0);
        EXPECT_FALSE(panel.modeBox.present);
    }
}

TEST_F(NaturalTest, EachScriptKeyReachesExactlyItsOwnField) {
    for (const ModuleCase& m : Modules()) {
        SCOPED_TRACE(m.section);
        TableModule& module = Open(m.function);
        ASSERT_EQ(static_cast<int>(m.keys.size()), static_cast<int>(module.Table().fields.size()));
        for (size_t i = 0; i < m.keys.size(); ++i) {
            std::vector<std::string> expected = Texts(p().panel);
            // Keys are compared without regard to case.
            module.SetByKey(p(), ToUpperAscii(m.keys[i]), "7");
            expected[i] = module.Table().fields[i].kind == FieldKind::Integer ? "7" : "7.0";
            EXPECT_EQ(Texts(p().panel), expected) << m.keys[i];
        }
        const std::vector<std::string> before = Texts(p().panel);
        const GlobalSettings settings = p().settings;
        for (const char* key : m.deadKeys) {
            module.SetByKey(p(), key, "3");
            module.SetByKey(p(), key, "Symetrical");
        }
        EXPECT_EQ(Texts(p().panel), before);
        EXPECT_EQ(p().settings.Octaves, settings.Octaves);
        EXPECT_EQ(module.Mode(), 0);
        CloseFunction(p(), m.function);
    }
}

TEST_F(NaturalTest, FireTakesBothSpellingsOfItsSeedKey) {
    TableModule& fire = Open(kFire);
    fire.SetByKey(p(), "Noise_Seed", "31");
    EXPECT_EQ(p().settings.NoiseSeed, 31);
    fire.SetByKey(p(), "noise_seed", "32");
    EXPECT_EQ(p().settings.NoiseSeed, 32);
    fire.SetByKey(p(), "Ocatves", "2");
    EXPECT_EQ(p().settings.Octaves, 2);
    EXPECT_EQ(p().panel.Text(2), "2");
}

TEST_F(NaturalTest, RecordsStoreTheirFieldsAndLeaveTheRest) {
    for (const ModuleCase& m : Modules()) {
        SCOPED_TRACE(m.section);
        GlobalSettings& g = p().settings;
        g.ColorCount = 232, g.WaveType = 0, g.PaletteType = 0, g.PaletteSeed = 2292, g.NoiseWaveSeed = 20,
        g.PlotMode = 0, g.NoiseSeed = 12, g.Octaves = 4;
        TableModule& module = Open(m.function);
        const int fields = static_cast<int>(module.Table().fields.size());
        module.SaveSet(p(), "plain");
        EXPECT_EQ(ProfileReadString(p().settingsPath, m.section, "plain"), m.defaultRecord);

        // Distinct values in every field and every setting of the tail.
        auto typeAll = [&](auto text) {
            for (int i = 0; i < fields; ++i) Type(i, text(i));
            module.ReadPanel(p());
            module.WritePanel(p());
            return Texts(p().panel);
        };
        const std::vector<std::string> saved = typeAll([&](int i) {
            const bool integer = module.Table().fields[static_cast<size_t>(i)].kind == FieldKind::Integer;
            return std::to_string(20 + i) + (integer ? "" : ".25");
        });
        g.WaveType = 3, g.PaletteType = 2, g.ColorCount = 100, g.PaletteSeed = 77, g.NoiseWaveSeed = 5,
        g.PlotMode = 2;
        module.SaveSet(p(), "mine");

        const std::vector<std::string> nines = typeAll([](int) { return std::string("9"); });
        g.WaveType = 1, g.PaletteType = 0, g.ColorCount = 232, g.PaletteSeed = 1, g.NoiseWaveSeed = 2,
        g.PlotMode = 0;
        module.LoadSet(p(), "mine");

        for (int i = 0; i < fields; ++i) {
            const bool unstored =
                std::find(m.unstoredSlots.begin(), m.unstoredSlots.end(), i) != m.unstoredSlots.end();
            EXPECT_EQ(p().panel.Text(i), (unstored ? nines : saved)[static_cast<size_t>(i)]) << "slot " << i;
        }
        EXPECT_EQ(g.WaveType, 3);
        EXPECT_EQ(g.PaletteType, 2);
        EXPECT_EQ(g.ColorCount, 100);
        EXPECT_EQ(g.PaletteSeed, 77);
        EXPECT_EQ(g.NoiseWaveSeed, 5);
        EXPECT_EQ(g.PlotMode, 2);

        // A name without a record changes nothing.
        const std::vector<std::string> loaded = Texts(p().panel);
        module.LoadSet(p(), "absent");
        EXPECT_EQ(Texts(p().panel), loaded);

        CloseFunction(p(), m.function);
    }
}

TEST_F(NaturalTest, CloudsModeIsNotStored) {
    TableModule& clouds = Open(kClouds);
    clouds.SaveSet(p(), "plain");
    p().panel.modeBox.selected = 1;
    clouds.ReadPanel(p());
    clouds.LoadSet(p(), "plain");
    EXPECT_EQ(clouds.Mode(), 1);
    EXPECT_EQ(p().panel.modeBox.selected, 1);
    EXPECT_EQ(p().panel.modeBox.items, (std::vector<std::string>{"Normal", "Symetrical"}));
}

// ---------------------------------------------------------------------------------
// Clouds

TEST_F(NaturalTest, CloudsBottomRowIsTheBrightestIndexWhateverTheNoise) {
    Open(kClouds);
    for (int mode : {0, 1}) {
        for (const char* thickness : {"3", "1.5", "40"}) {
            p().panel.modeBox.selected = mode;
            Type(0, thickness);
            Type(3, "7.5");
            const PixelBuffer& image = Render(64, 40);
            for (int c = 0; c < 64; ++c) ASSERT_EQ(image.pixels[static_cast<size_t>(c)], 231) << c;
        }
    }
}

TEST_F(NaturalTest, SymmetricalCloudsMirrorAboutTheCentreLine) {
    Open(kClouds);
    p().panel.modeBox.selected = 1;
    Type(3, "5");     // NScale X
    Type(5, "0.75");  // Offset: shifts both halves alike
    Render(64, 40);
    for (int r = 0; r < 40; ++r)
        for (int c = 1; c < 64; ++c) ASSERT_EQ(At(c, r), At(64 - c, r)) << c << "," << r;
}

TEST_F(NaturalTest, CloudsThicknessOfOneOrLessBecomesOnePointZeroOne) {
    TableModule& clouds = Open(kClouds);
    Type(0, "1.01");
    Type(3, "1.23456");  // NScale X, with more places than the panel would write
    const std::vector<uint8_t> reference = Render(64, 40).pixels;
    for (const char* typed : {"1", "0.5", "-3"}) {
        Type(0, typed);
        EXPECT_EQ(Render(64, 40).pixels, reference) << typed;
        EXPECT_EQ(p().panel.Text(0), "1.01") << typed;
        // Only Thickness is written back; the other fields keep what was typed.
        EXPECT_EQ(p().panel.Text(3), "1.23456") << typed;
    }
    clouds.SaveSet(p(), "thin");
    EXPECT_EQ(ProfileReadString(p().settingsPath, "clouds", "thin").substr(0, 8), "1.01000,");
}

// ---------------------------------------------------------------------------------
// Fire

TEST_F(NaturalTest, FireWithoutOctavesIsThePureGradient) {
    Open(kFire);
    Type(0, "4");  // Flicker, Offset: no effect without noise
    Type(5, "2");
    // -32768 one lower would wrap to 32767 in 16 bits; the flame noise still has none.
    for (const auto& [typed, octaves] :
         {std::pair{"0", 0}, std::pair{"-1", -1}, std::pair{"-32768", -32768}}) {
        Type(2, typed);
        Render(64, 40);
        // (1 - v / 2) * (1 - v) * 231 truncated: v = 0, 0.5, 0.975.
        const struct { int row, index; } rows[] = {{0, 231}, {20, 86}, {39, 2}};
        for (const auto& e : rows)
            for (int c = 0; c < 64; ++c)
                ASSERT_EQ(At(c, e.row), e.index) << typed << " " << c << "," << e.row;
        EXPECT_EQ(p().settings.Octaves, octaves);
    }
}

TEST_F(NaturalTest, FireBeyondThirteenOctavesDrawsAsWithThirteen) {
    // From 13 on, the warp's octaves (one fewer) are past the last weighted one too.
    Open(kFire);
    Type(2, "13");
    const std::vector<uint8_t> thirteen = Render(64, 40).pixels;
    for (const char* typed : {"14", "16", "17", "32767"}) {
        Type(2, typed);
        EXPECT_EQ(Render(64, 40).pixels, thirteen) << typed;
    }
    // With 12 the warp has only 11.
    Type(2, "12");
    EXPECT_NE(Render(64, 40).pixels, thirteen);
}

TEST_F(NaturalTest, FireWithOneOctaveHasNoWarp) {
    Open(kFire);
    Type(2, "1");
    const std::vector<uint8_t> plain = Render(64, 40).pixels;
    // The flame is the one-octave noise at (rx, ry).
    for (const auto& [c, r] : {std::pair{0, 0}, std::pair{17, 9}, std::pair{63, 39}}) {
        const double u = c / 64.0, v = r / 40.0;
        const double n = FractalNoise(p().noise, 1, u * 3.0, v * 3.0 + 50);
        EXPECT_EQ(At(c, r), ScaleToIndex(p().settings, (1 - (n * 0.5 + v * 0.5)) * (1 - v))) << c << "," << r;
    }
    // Flicker and Offset act only through the warp.
    Type(0, "6");
    Type(5, "1.5");
    EXPECT_EQ(Render(64, 40).pixels, plain);
    EXPECT_EQ(p().settings.Octaves, 1);
    // With two octaves they do.
    Type(2, "2");
    const std::vector<uint8_t> warped = Render(64, 40).pixels;
    Type(0, "1");
    EXPECT_NE(Render(64, 40).pixels, warped);
}

TEST_F(NaturalTest, FireLeavesOctavesAsTheyWereAfterAnAbort) {
    Open(kFire);
    Type(2, "3");
    Prepare(64, 40);
    t.host.input = {{}, {InputEvent::Kind::KeyDown, InputEvent::Escape}};
    GenerateRequest(p());
    EXPECT_TRUE(p().settings.AbortRequested);
    EXPECT_EQ(p().settings.Octaves, 3);
    EXPECT_EQ(p().panel.Text(2), "3");
    EXPECT_NE(At(5, 1), kUntouched);
    EXPECT_EQ(At(5, 2), kUntouched);
}

// ---------------------------------------------------------------------------------
// Marble

TEST_F(NaturalTest, MarbleHandsNegativeWaveValuesToThePlotMode) {
    Open(kMarble);
    Type(1, "0");  // Noise Scale: a plain wave across the image, one period wide
    // Under Normal, "Cosine" leaves the half of the period where the sine is negative at 0.
    // Offset 0.5 moves the wave by half a period.
    for (const auto& [offset, leftPositive] : {std::pair{"0", true}, std::pair{"0.5", false}}) {
        Type(6, offset);
        Render(64, 40);
        for (int r = 0; r < 40; r += 13)
            for (int c = 1; c < 32; ++c) {
                const int positive = leftPositive ? c : c + 32;
                const int zero = leftPositive ? c + 32 : c;
                ASSERT_GT(At(positive, r), 0) << offset << " " << positive;
                ASSERT_EQ(At(zero, r), 0) << offset << " " << zero;
            }
    }
    // Under Add the negative value lowers the old pixel: column 33 has
    // sin(33 / 64 * 6.283185307) * 231 = -22.6, so 100 becomes 78.
    Type(6, "0");
    p().settings.PlotMode = 5;
    AllocateImage(p(), 64, 40);
    std::fill(p().images.image.pixels.begin(), p().images.image.pixels.end(), 100);
    GenerateRequest(p());
    EXPECT_EQ(At(33, 0), 78);
    // "1-cosine" never goes below zero: nothing falls under the old 100.
    p().settings.WaveType = 4;
    std::fill(p().images.image.pixels.begin(), p().images.image.pixels.end(), 100);
    GenerateRequest(p());
    for (uint8_t px : p().images.image.pixels) ASSERT_GE(px, 100);
}

// ---------------------------------------------------------------------------------
// Parkay

TEST_F(NaturalTest, ParkayDrawsWholeBlocksOnly) {
    Open(kParkay);
    Render(100, 70);  // 3 x 2 blocks of 32 x 32
    for (int r = 0; r < 70; ++r)
        for (int c = 0; c < 100; ++c) ASSERT_EQ(At(c, r) == kUntouched, c >= 96 || r >= 64) << c << "," << r;
    EXPECT_EQ(t.host.display.pixels.size(), 96u * 64u);
    // The ring centres were drawn afresh from NoiseSeed: two draws per block.
    SharedRandom expected;
    expected.Seed(12);
    for (int i = 0; i < 12; ++i) expected.Next();
    EXPECT_EQ(p().random.State(), expected.State());
}

TEST_F(NaturalTest, ParkayKeepsItsDrawingOrderOverManySmallBlocks) {
    Open(kParkay);
    Type(7, "3");
    Type(8, "5");  // 200 x 96 blocks
    for (int threads : {1, 4}) {
        SetParallelThreads(threads);
        Render(600, 480);
        // Checked against a separate evaluation of the formulas.
        EXPECT_EQ(Fnv1a(p().images.image.pixels), 0x2b02ac526da7928eu) << threads;
        SharedRandom expected;
        expected.Seed(12);
        for (int i = 0; i < 2 * 200 * 96; ++i) expected.Next();
        EXPECT_EQ(p().random.State(), expected.State()) << threads;

        // Stopped at the first row of block 18000 (column 187, block 48 from the bottom),
        // in the second batch of rows: the centres stop at that block, as they would
        // one block at a time.
        Prepare(600, 480);
        t.host.input.assign(90000, InputEvent{});
        t.host.input.push_back({InputEvent::Kind::KeyDown, InputEvent::Escape});
        GenerateRequest(p());
        EXPECT_NE(At(187 * 3, 48 * 5), kUntouched) << threads;
        EXPECT_EQ(At(187 * 3, 48 * 5 + 1), kUntouched) << threads;
        EXPECT_EQ(At(187 * 3, 49 * 5), kUntouched) << threads;
        expected.Seed(12);
        for (int i = 0; i < 2 * 18001; ++i) expected.Next();
        EXPECT_EQ(p().random.State(), expected.State()) << threads;
    }
    SetParallelThreads(0);
}

TEST_F(NaturalTest, ParkayBlocksFormAChessboard) {
    Open(kParkay);
    Type(7, "8");
    Type(8, "8");
    // Odd and even block counts in either direction.
    for (const auto& [width, height] : {std::pair{40, 24}, std::pair{48, 32}, std::pair{56, 40}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        // A wave type outside the table gives 0: each block shows only its base index.
        p().settings.WaveType = 11;
        Render(width, height);
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                ASSERT_EQ(At(c, r), (c / 8 + r / 8) % 2 == 0 ? 0 : 115) << c << "," << r;
        // With a real wave the two kinds keep to their halves of the palette.
        p().settings.WaveType = 0;
        Render(width, height);
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                if ((c / 8 + r / 8) % 2 == 0)
                    ASSERT_LE(At(c, r), 115) << c << "," << r;
                else
                    ASSERT_GE(At(c, r), 115) << c << "," << r;
            }
    }
}

TEST_F(NaturalTest, ParkayWithoutWholeBlocksDrawsNothing) {
    Open(kParkay);
    for (const auto& [bx, by] : {std::pair{"0", "32"}, std::pair{"32", "0"}, std::pair{"-8", "8"},
                                 std::pair{"8", "-8"}, std::pair{"101", "8"}, std::pair{"8", "71"}}) {
        Type(7, bx);
        Type(8, by);
        t.host.inputChecks.clear();
        const PixelBuffer& image = Render(100, 70);
        EXPECT_TRUE(
            std::all_of(image.pixels.begin(), image.pixels.end(), [](uint8_t v) { return v == kUntouched; }))
            << bx << " x " << by;
        EXPECT_TRUE(t.host.display.pixels.empty());
        EXPECT_TRUE(t.host.inputChecks.empty());
    }
}

TEST_F(NaturalTest, ParkayStopsAfterTheFirstRowOfTheFirstBlock) {
    Open(kParkay);
    Prepare(100, 70);
    t.host.input = {{InputEvent::Kind::KeyDown, InputEvent::Escape}};
    GenerateRequest(p());
    for (int r = 0; r < 70; ++r)
        for (int c = 0; c < 100; ++c) ASSERT_EQ(At(c, r) == kUntouched, r > 0 || c >= 32) << c << "," << r;
    // Only the first block's centre was drawn.
    SharedRandom expected;
    expected.Seed(12);
    expected.Next();
    expected.Next();
    EXPECT_EQ(p().random.State(), expected.State());
}

// ---------------------------------------------------------------------------------
// Swirl

TEST_F(NaturalTest, SwirlWithoutNoiseOrTwistDarkensTowardTheCentre) {
    Open(kSwirl);
    Type(1, "0");    // Twist
    Type(7, "0.3");  // Offset
    Render(64, 40);
    EXPECT_EQ(At(32, 20), 0);  // the centre
    // With Frequency 1 at 0 and "1-cosine" every phase is 0 and the wave 1: the
    // picture is the radius alone, r / 0.70716781 * 231. The corner has r = 0.70710678.
    Type(0, "0");
    p().settings.WaveType = 4;
    Render(64, 40);
    EXPECT_EQ(At(32, 20), 0);
    EXPECT_EQ(At(0, 0), 230);
    EXPECT_EQ(At(0, 20), 163);   // r = 0.5
    EXPECT_EQ(At(32, 0), 163);   // r = 0.5
    EXPECT_EQ(At(48, 30), 115);  // r = 0.35355339
}

TEST_F(NaturalTest, SwirlAngleNoiseUsesNScaleYOnBothAxes) {
    Open(kSwirl);
    Type(8, "1.5");  // Noise Freq on, Noise Scale off
    const std::vector<uint8_t> reference = Render(64, 40).pixels;
    Type(5, "11");  // NScale X
    EXPECT_EQ(Render(64, 40).pixels, reference);
    Type(6, "11");  // NScale Y
    EXPECT_NE(Render(64, 40).pixels, reference);
    // The radial noise does use NScale X.
    Type(8, "0");
    Type(2, "1");
    const std::vector<uint8_t> radial = Render(64, 40).pixels;
    Type(5, "3");
    EXPECT_NE(Render(64, 40).pixels, radial);
}

// ---------------------------------------------------------------------------------
// Wood

TEST_F(NaturalTest, WoodWithoutNoiseDrawsCentredEllipses) {
    Open(kWood);
    Type(2, "0");  // Noise Scale
    Render(64, 64);
    EXPECT_EQ(At(32, 32), 0);
    for (int dy = 0; dy < 32; ++dy)
        for (int dx = 0; dx < 32; ++dx) {
            ASSERT_EQ(At(32 + dx, 32 + dy), At(32 - dx, 32 + dy)) << dx << "," << dy;
            ASSERT_EQ(At(32 + dx, 32 + dy), At(32 + dx, 32 - dy)) << dx << "," << dy;
        }
    // Frequency X four times Frequency Y: a ring crosses the vertical axis twice as far
    // out as the horizontal one.
    Type(0, "8");
    Render(64, 64);
    for (int d = 1; d < 16; ++d) ASSERT_EQ(At(32 + d, 32), At(32, 32 + 2 * d)) << d;
    bool varies = false;
    for (int d = 1; d < 16; ++d) varies = varies || At(32 + d, 32) != At(32 + d + 1, 32);
    EXPECT_TRUE(varies);
}

// ---------------------------------------------------------------------------------
// All six

// Whole pictures, checked pixel by pixel against a separate evaluation of the formulas
// (noise included) before they were pinned here.
TEST(NaturalPictures, MatchTheirReferences) {
    struct Case {
        const char* name;
        int function, width, height, mode;
        std::vector<std::pair<int, const char*>> typed;
        uint64_t hash;
    };
    const Case cases[] = {
        {"clouds", kClouds, 64, 40, 0, {}, 0xfe6de8e805392435u},
        {"clouds symmetrical", kClouds, 64, 40, 1, {{3, "5"}, {5, "0.75"}}, 0xd40363944bb06e6du},
        {"fire", kFire, 64, 40, 0, {}, 0xb224693470544f53u},
        {"fire flickering", kFire, 64, 40, 0, {{0, "2.5"}, {5, "0.7"}, {2, "5"}}, 0x202fc8e898bc634bu},
        {"marble", kMarble, 64, 40, 0, {}, 0xce72df4bb2b20207u},
        {"parkay", kParkay, 100, 70, 0, {}, 0x3109206e739eaf9cu},
        {"swirl", kSwirl, 64, 40, 0, {}, 0x65087d973f0778dbu},
        {"swirl with noise", kSwirl, 64, 40, 0, {{2, "1"}, {8, "1.5"}, {7, "0.1"}}, 0x12283452c4236347u},
        {"wood", kWood, 64, 40, 0, {}, 0xbed149e537d0b662u},
    };
    for (const Case& c : cases) {
        TestProgram t;
        Program& p = t.p();
        OpenFunction(p, c.function);
        p.panel.modeBox.selected = c.mode;
        for (const auto& [slot, text] : c.typed) p.panel.SetText(slot, text);
        AllocateImage(p, c.width, c.height);
        std::fill(p.images.image.pixels.begin(), p.images.image.pixels.end(), kUntouched);
        GenerateRequest(p);
        std::string name = std::string("natural-") + c.name;
        std::replace(name.begin(), name.end(), ' ', '-');
        EXPECT_TRUE(MatchesGolden(p.images.image.pixels, c.width, c.height, name, c.hash));
        if (c.function == kMarble) {
            // At the origin the noise is 1.875 * abs(C[106]) / 2 = 0.453121 (NoiseSeed 12,
            // four octaves): sin(0.906243) * 231 = 181.8.
            EXPECT_EQ(p.images.image.at(0, 0), 181);
        }
    }
}

// A picture that no longer matches says where, against the fixture kept beside its hash.
TEST(NaturalPictures, AMismatchSaysWhere) {
    TestProgram t;
    Program& p = t.p();
    OpenFunction(p, kWood);
    AllocateImage(p, 64, 40);
    std::fill(p.images.image.pixels.begin(), p.images.image.pixels.end(), kUntouched);
    GenerateRequest(p);
    p.images.image.at(7, 5) = static_cast<uint8_t>(p.images.image.at(7, 5) + 1);
    p.images.image.at(9, 30) = 0;
    const ::testing::AssertionResult r =
        MatchesGolden(p.images.image.pixels, 64, 40, "natural-wood", 0xbed149e537d0b662u);
    EXPECT_FALSE(r);
    const std::string message = r.message();
    EXPECT_NE(message.find("2 of 2560 pixels differ"), std::string::npos) << message;
    EXPECT_NE(message.find("the first at row 5 (from the bottom), column 7"), std::string::npos) << message;
}

TEST_F(NaturalTest, PoolAndSingleCoreDrawTheSamePictures) {
    for (const ModuleCase& m : Modules()) {
        SCOPED_TRACE(m.section);
        Open(m.function);
        p().settings.WaveType = 2;
        SetParallelThreads(1);
        const std::vector<uint8_t> single = Render(200, 150).pixels;
        SetParallelThreads(4);
        EXPECT_EQ(Render(200, 150).pixels, single);
        CloseFunction(p(), m.function);
    }
    SetParallelThreads(0);
}

}  // namespace
}  // namespace pixloom::test
