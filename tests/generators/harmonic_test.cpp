// The Harmonic group: Cross Waves, Flow, Harmony, Harmony-N, Radial and Flower.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "program/generation.h"
#include "engine/plot_pixel.h"
#include "program/generate_rows.h"
#include "base/profile.h"
#include "support/golden.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

// Drives six picture modules through their panel fields, script keys, saved records and rendering.
// A test builds a Harmonic, which owns its own program with an allocated image and one open
// module; input goes in through Set or straight into the panel and settings, and Render then
// generates and hands back the pixels. Results are checked against closed formulas, reference
// hashes or a second render made under other conditions. NoiseSeed, Octaves and the palette and
// wave choices sit in the program's settings, not in the module, so tests read and change them
// there. The values of this enum are the module numbers given to OpenFunction.
enum Function { kCross = 2, kFlow = 3, kHarmony = 4, kHarmonyN = 5, kRadial = 6, kFlower = 7 };

// Both sizes are even, so pixel (32, 20) lies at exactly u = v = 0.5, which the Flower centre test
// needs. They also differ, so swapping columns and rows in a formula shows up as a wrong pixel.
constexpr int kW = 64, kH = 40;

struct Harmonic {
    // p() may be called here although t is declared last, because members are constructed before
    // the constructor body runs. The image is allocated before the module is opened, so a test can
    // fill or render it at once.
    explicit Harmonic(int function, int width = kW, int height = kH) {
        AllocateImage(p(), width, height);
        p().settings.RealtimePlot = false;
        OpenFunction(p(), function);
    }
    Program& p() { return t.p(); }
    // Dereferences Current() without a check, so it needs an open module; do not call it after
    // CloseFunction.
    FunctionModule& m() { return *p().Current(); }
    // Reports nothing back. A test learns whether a key was recognised by comparing Texts() or the
    // settings before and after.
    void Set(const std::string& key, const std::string& value) { m().SetByKey(p(), key, value); }
    // Returns a copy of the pixels, so a picture outlives a Harmonic local to a lambda. The module
    // draws into the image that is already there, which lets tests fill it beforehand and see
    // which pixels stayed untouched.
    std::vector<uint8_t> Render() {
        GenerateRequest(p());
        return p().images.image.pixels;
    }
    int At(int c, int r) { return p().images.image.at(c, r); }
    // Captions are included, so Harmony and Radial give one entry more than they have fields: the
    // Mode caption in last place.
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (int i = 0; i < p().panel.FieldCount(); ++i) texts.push_back(p().panel.Text(i));
        return texts;
    }
    TestProgram t;
};

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, and plain char may be signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// ---- Panels ---------------------------------------------------------------------

// Each slot as "label@column,row=text"; the text shows the default and the kind
// (integers without a decimal point).
std::vector<std::string> Layout(Harmonic& h) {
    std::vector<std::string> slots;
    const Panel& panel = h.p().panel;
    for (int i = 0; i < panel.FieldCount(); ++i) {
        const PanelSlot& s = panel.Slot(i);
        // The mode caption takes up a slot without being a field. Harmony therefore has nine slots
        // but eight entries here, and the test below checks the caption on its own.
        if (s.kind == SlotKind::Caption) continue;
        slots.push_back(s.label + "@" + std::to_string(s.column) + "," + std::to_string(s.row) + "=" +
                        s.text);
    }
    return slots;
}

TEST(HarmonicPanels, FieldsInPlaceWithTheirDefaults) {
    const std::pair<Function, std::vector<std::string>> cases[] = {
        {kCross,
         {"Frequency 1@18,3=1.0", "Frequency 2@18,7=1.0", "Amp 2@36,7=0.1", "Frequency 3@18,11=1.0",
          "Amp 3@36,11=0.2", "Frequency 4@18,15=1.0", "Amp 4@36,15=0.2", "Frequency 5@18,19=1.0",
          "Amp 5@36,19=0.3", "Frequency 6@18,23=1.0", "Amp 6@36,23=0.2", "Offset@18,27=0.0"}},
        {kFlow,
         {"Frequency@18,3=3.0", "Noise Scale@18,7=1.0", "Noise Seed@18,11=12", "Octaves@18,15=4",
          "NScale X@18,19=2.0", "NScale Y@18,23=2.0", "Offset@18,27=0.0"}},
        {kHarmony,
         {"Frequency 1@18,3=1.0", "Frequency 2@18,7=1.0", "Noise Scale@18,11=0.0", "Noise Seed@18,15=12",
          "Octaves@18,19=4", "NScale X@18,23=3.0", "NScale Y@18,27=3.0", "Offset@40,3=0.0"}},
        {kHarmonyN,
         {"Scale 1@18,3=1.0", "Scale 2@18,7=1.0", "Noise Seed@18,11=12", "Octaves@18,15=4",
          "NScale X@18,19=2.0", "NScale Y@18,23=2.0", "Offset@18,27=0.0"}},
        {kRadial,
         {"# Waves@18,3=3", "Wave Seed@18,7=1232", "Noise Scale@18,11=0.0", "Noise Seed@18,15=12",
          "Octaves@18,19=4", "NScale X@18,23=3.0", "NScale Y@18,27=3.0", "Falloff@40,3=1.0",
          "Freq. Scale@40,7=4.0", "Offset@40,11=0.0"}},
        {kFlower,
         {"Frequency 1@18,3=2.0", "Frequency 2@18,7=8.0", "Amplitude@18,11=0.3", "Noise Scale@18,15=0.0",
          "Noise Seed@40,3=12", "Octaves@40,7=4", "NScale X@40,11=2.0", "NScale Y@40,15=2.0",
          "Wave Scale@18,19=0.0", "Wave Offset@18,23=1.0"}},
    };
    for (const auto& [function, expected] : cases) {
        Harmonic h(function);
        EXPECT_EQ(Layout(h), expected) << function;
        // A reference to the live panel, so the checks after CloseFunction see its state at that
        // moment; unitX and unitY are copied because the expected positions are multiples of them.
        const Panel& panel = h.p().panel;
        const int X = panel.unitX, Y = panel.unitY;
        // Harmony and Radial alone offer a choice of mode; for the other four the box must be
        // absent.
        const bool modes = function == kHarmony || function == kRadial;
        ASSERT_EQ(panel.modeBox.present, modes) << function;
        if (modes) {
            EXPECT_EQ(panel.modeBox.selected, 0);
            EXPECT_EQ((std::vector<int>{panel.modeBox.left, panel.modeBox.top, panel.modeBox.width,
                                        panel.modeBox.height}),
                      (std::vector<int>{52 * X, 27 * Y, 20 * X, 8 * Y}));
            const PanelSlot& caption = panel.Slot(panel.FieldCount() - 1);
            EXPECT_EQ(caption.kind, SlotKind::Caption);
            EXPECT_EQ(caption.label, "Mode");
            EXPECT_EQ(caption.labelX, 51 * X);
            // Centres the caption on a line three units high, using integer division. With a unitY
            // of 16 and a scroll bar 17 pixels high this would be 432 + 31 / 2 + 1 = 448.
            EXPECT_EQ(caption.labelY, 27 * Y + (3 * Y - panel.scrollBarHeight) / 2 + 1);
        }
        std::vector<std::string> buttons;
        for (const PanelButton& b : panel.buttons)
            buttons.push_back(std::to_string(b.id) + " " + b.caption + " " + std::to_string(b.left) + "," +
                              std::to_string(b.top) + " " + std::to_string(b.width) + "x" +
                              std::to_string(b.height));
        std::vector<std::string> expectedButtons;
        // Cross Waves is the one module with buttons. For the others the expected list stays
        // empty, so a stray button fails the comparison too.
        if (function == kCross) {
            const std::pair<const char*, int> cross[] = {{"7001 Double Freq's", 3},
                                                         {"7002 Half Freq's", 7},
                                                         {"7003 Double Amp's", 12},
                                                         {"7004 Half Amp's", 16}};
            for (const auto& [text, top] : cross)
                expectedButtons.push_back(std::string(text) + " " + std::to_string(60 * X) + "," +
                                          std::to_string(top * Y) + " " + std::to_string(16 * X) + "x" +
                                          std::to_string(3 * Y));
        }
        EXPECT_EQ(buttons, expectedButtons) << function;

        // Closing removes every control the module made.
        CloseFunction(h.p(), function);
        // These checks catch controls left behind, which would otherwise shift the slot numbers of
        // whatever module is opened next on the same panel.
        EXPECT_EQ(panel.FieldCount(), 0);
        EXPECT_FALSE(panel.modeBox.present);
        EXPECT_TRUE(panel.buttons.empty());
    }
}

// ---- Script keys ----------------------------------------------------------------

struct KeyCase {
    Function function;
    // The position in this list is the slot number, so a field without a key still needs its
    // nullptr to keep the later ones aligned.
    std::vector<const char*> keys;       // by panel slot; nullptr: the field has no key
    std::vector<const char*> strangers;  // keys that must reach nothing
};

// A key is the panel label with its blanks turned into underscores and its punctuation kept: "#
// Waves" becomes "#_Waves" and "Freq. Scale" becomes "Freq._Scale". Radial's strangers "Waves" and
// "Freq_Scale" check that leaving out the punctuation does not match.
const KeyCase kKeyCases[] = {
    {kCross,
     {"Frequency_1", "Frequency_2", "Amp_2", "Frequency_3", "Amp_3", "Frequency_4", "Amp_4", "Frequency_5",
      "Amp_5", "Frequency_6", "Amp_6", "Offset"},
     {"Amp_1", "Frequency", "Mode"}},
    {kFlow,
     {"Frequency", "Noise_Scale", "Noise_Seed", "Octaves", "NScale_X", "NScale_Y", nullptr},
     {"Offset", "Frequency_1"}},
    {kHarmony,
     {"Frequency_1", "Frequency_2", "Noise_Scale", "Noise_Seed", "Octaves", "NScale_X", "NScale_Y", "Offset"},
     {"Frequency", "Scale_1"}},
    {kHarmonyN,
     {"Scale_1", "Scale_2", "Noise_Seed", "Octaves", "NScale_X", "NScale_Y", "Offset"},
     {"Noise_Scale", "Frequency_1", "Mode"}},
    {kRadial,
     {"#_Waves", "Wave_Seed", "Noise_Scale", "Noise_Seed", "Octaves", "NScale_X", "NScale_Y", "Falloff",
      "Freq._Scale", "Offset"},
     {"Waves", "Freq_Scale", "Frequency"}},
    {kFlower,
     {"Frequency_1", "Frequency_2", "Amplitude", "Noise_Scale", "Noise_Seed", "Octaves", "NScale_X",
      "NScale_Y", "Wave_Scale", "Wave_Offset"},
     {"Offset", "Mode", "Frequency_3"}},
};

// Compares the texts of the whole panel, not just the target field, so a key that also changes a
// neighbour fails. Each key gets a fresh module so that earlier changes cannot hide such an
// effect.
TEST(HarmonicKeys, EachKeyReachesExactlyItsField) {
    for (const KeyCase& k : kKeyCases) {
        for (size_t slot = 0; slot < k.keys.size(); ++slot) {
            if (!k.keys[slot]) continue;
            SCOPED_TRACE(std::to_string(k.function) + " " + k.keys[slot]);
            Harmonic h(k.function);
            std::vector<std::string> expected = h.Texts();
            // Makes sure the key list and the panel line up before a slot number is used as an
            // index; the extra one is the mode caption.
            ASSERT_EQ(expected.size(), k.keys.size() + (h.p().panel.modeBox.present ? 1 : 0));
            const bool integer = h.p().panel.Slot(static_cast<int>(slot)).kind == SlotKind::IntegerField;
            // The same input "7" comes back as "7" from an integer field and as "7.0" from a real
            // one, so this also checks that the key goes through the field's own formatting.
            expected[slot] = integer ? "7" : "7.0";
            // The lower-case spelling checks that keys match without regard to case.
            h.Set(Lower(k.keys[slot]), "7");
            EXPECT_EQ(h.Texts(), expected);
        }
        // One module serves for the keys that must do nothing, as any change at all, from
        // whichever key, makes the final comparison fail.
        Harmonic h(k.function);
        const std::vector<std::string> before = h.Texts();
        // For a field without a key, its own label is tried as well, which for Flow is "Offset".
        for (size_t slot = 0; slot < k.keys.size(); ++slot)
            if (!k.keys[slot]) h.Set(h.p().panel.Slot(static_cast<int>(slot)).label, "7");
        for (const char* key : k.strangers) h.Set(key, "7");
        EXPECT_EQ(h.Texts(), before) << k.function;
    }
}

// Noise_Seed and Octaves must land in the program's settings as soon as the key is set, without a
// render or a panel read in between.
TEST(HarmonicKeys, SharedNoiseSettingsAndModeNames) {
    Harmonic flow(kFlow);
    flow.Set("noise_seed", "-5");
    flow.Set("OCTAVES", "2");
    EXPECT_EQ(flow.p().settings.NoiseSeed, -5);
    EXPECT_EQ(flow.p().settings.Octaves, 2);
    // Flow also answers its labels written with the blank.
    flow.Set("noise seed", "31");
    flow.Set("NOISE SCALE", "2.5");
    EXPECT_EQ(flow.p().settings.NoiseSeed, 31);
    // Slot 1 of Flow is Noise Scale.
    EXPECT_EQ(flow.p().panel.Text(1), "2.5");

    for (Function f : {kHarmony, kRadial}) {
        Harmonic h(f);
        ASSERT_TRUE(h.p().panel.modeBox.present);
        EXPECT_EQ(h.p().panel.modeBox.items, (std::vector<std::string>{"Average", "Modulus"}));
        h.Set("mode", "MODULUS");
        EXPECT_EQ(h.p().panel.modeBox.selected, 1);
        // An unknown mode name leaves the selection as it was. It is tried while Modulus is
        // selected, so falling back to the first item would be noticed.
        h.Set("Mode", "Sum");
        EXPECT_EQ(h.p().panel.modeBox.selected, 1);
        h.Set("MODE", "average");
        EXPECT_EQ(h.p().panel.modeBox.selected, 0);
    }
}

// ---- Parameter sets -------------------------------------------------------------

struct RecordCase {
    Function function;
    const char* section;
    std::vector<const char*> texts;  // by panel slot, in the panel's own spelling
    int mode;                        // -1: no ModeBox
    // The exact text expected in the settings file. Its order is not the panel's: Cross Waves
    // stores the six frequencies first and then the five amplitudes, while the panel alternates
    // them.
    const char* record;
    bool holdsNoise;  // the record carries NoiseSeed and Octaves
};

// The tail below is WaveType 3, PaletteType 2, ColorCount 200, PaletteSeed 77,
// NoiseWaveSeed 5, PlotMode 1; the noise fields hold 321 and 6.
const RecordCase kRecordCases[] = {
    {kCross,
     "cross",
     {"1.5", "2.25", "0.125", "3.0", "0.5", "4.75", "0.0625", "5.5", "-0.25", "6.125", "0.375", "0.333"},
     -1,
     "1.5000,2.2500,3.0000,4.7500,5.5000,6.1250,0.1250,0.5000,0.0625,-0.2500,0.3750,"
     "3,2,200,77,5,1,0.33300",
     false},
    {kFlow,
     "flow",
     {"3.5", "0.75", "321", "6", "1.25", "2.5", "0.2"},
     -1,
     "3.50000,0.75000,1.25000,2.50000,321,6,3,2,200,77,5,1,0.20000",
     true},
    {kHarmony,
     "harmony",
     {"1.25", "2.5", "0.5", "321", "6", "3.25", "4.5", "0.1"},
     1,
     "1.2500,2.50000,0.50000,3.25000,4.50000,1,3,2,200,77,5,1,0.10000",
     false},
    {kHarmonyN,
     "harmonyn",
     {"2.5", "1.75", "321", "6", "3.5", "4.25", "0.05"},
     -1,
     "2.50000,1.75000,3.50000,4.25000,3,2,200,77,5,1,0.05000",
     false},
    {kRadial,
     "radial",
     {"5", "-321", "0.5", "321", "6", "3.25", "4.5", "2.75", "8.5", "0.1"},
     1,
     "5,-321,0.50000,3.25000,4.50000,2.75000,8.50000,1,3,2,200,77,5,1,0.10000",
     false},
    {kFlower,
     "flower",
     {"2.5", "6.0", "0.45", "0.75", "321", "6", "1.5", "3.25", "0.125", "1.5"},
     -1,
     "2.50000,6.00000,0.45000,0.12500,1.50000,0.75000,1.50000,3.25000,3,2,200,77,5,1",
     false},
};

// Sets the six values that the records carry, in the order in which they are stored there. The
// parameters share one type, so the compiler will not notice two swapped arguments.
void SetTail(GlobalSettings& g, int16_t wave, int16_t palette, int16_t colors, int16_t seed,
             int16_t noizeSeed, int16_t plot) {
    g.WaveType = wave;
    g.PaletteType = palette;
    g.ColorCount = colors;
    g.PaletteSeed = seed;
    g.NoiseWaveSeed = noizeSeed;
    g.PlotMode = plot;
}

// Saves a set, overwrites what it covers, loads it and checks both sides: values in the record
// come back, and values the record does not hold keep what they had just before the load.
TEST(HarmonicSets, RecordsRestoreWhatTheyHoldAndKeepTheRest) {
    for (const RecordCase& k : kRecordCases) {
        SCOPED_TRACE(k.section);
        Harmonic h(k.function);
        Program& p = h.p();
        // The texts are put into the panel without a ReadPanel, so the record comes out right only
        // if SaveSet takes what stands in the fields at that moment.
        for (size_t i = 0; i < k.texts.size(); ++i) p.panel.SetText(static_cast<int>(i), k.texts[i]);
        if (k.mode >= 0) p.panel.modeBox.selected = k.mode;
        SetTail(p.settings, 3, 2, 200, 77, 5, 1);
        h.m().SaveSet(p, "mine");
        EXPECT_EQ(ProfileReadString(p.settingsPath, k.section, "mine"), k.record);

        // Everything changed, the panel read, then the set loaded again.
        for (size_t i = 0; i < k.texts.size(); ++i) p.panel.SetText(static_cast<int>(i), "9");
        if (k.mode >= 0) p.panel.modeBox.selected = 0;
        // Carries the 9s from the panel into the module. Without this step the module could still
        // hold the saved values, and a load that restored too little might go unnoticed.
        h.m().ReadPanel(p);
        p.settings.NoiseSeed = 9;  // Cross Waves shows neither
        p.settings.Octaves = 9;
        // Each of these differs from the saved tail, so the checks below fail for any value that
        // LoadSet leaves alone.
        SetTail(p.settings, 0, 0, 232, 2292, 20, 0);
        h.m().LoadSet(p, "mine");

        std::vector<std::string> expected(k.texts.begin(), k.texts.end());
        // Records without noise leave Noise Seed and Octaves at 9. The two fields are found by
        // their exact text, so Flower's "6.0" and Radial's wave seed "-321" are not caught; a new
        // case must not use "321" or "6" for another field.
        for (size_t i = 0; i < expected.size(); ++i)
            if (!k.holdsNoise && (expected[i] == std::string("321") || expected[i] == std::string("6")))
                expected[i] = "9";
        std::vector<std::string> texts = h.Texts();
        if (k.mode >= 0) texts.pop_back();  // the mode caption
        EXPECT_EQ(texts, expected);
        EXPECT_EQ(p.settings.NoiseSeed, k.holdsNoise ? 321 : 9);
        EXPECT_EQ(p.settings.Octaves, k.holdsNoise ? 6 : 9);
        if (k.mode >= 0) {
            EXPECT_EQ(p.panel.modeBox.selected, k.mode);
        }
        EXPECT_EQ(p.settings.WaveType, 3);
        EXPECT_EQ(p.settings.PaletteType, 2);
        EXPECT_EQ(p.settings.ColorCount, 200);
        EXPECT_EQ(p.settings.PaletteSeed, 77);
        EXPECT_EQ(p.settings.NoiseWaveSeed, 5);
        EXPECT_EQ(p.settings.PlotMode, 1);
        // Loading must also bring the palette table to the 200 colours of the record, not merely
        // store the number.
        EXPECT_EQ(p.palette.table.size(), 200u);
    }
}

// A record edited by hand with a mode that is neither Average nor Modulus averages.
TEST(HarmonicSets, UnknownModeAverages) {
    struct Case {
        Function function;
        const char* section;
        const char* record;
    };
    const Case cases[] = {
        {kHarmony, "harmony", "2.0,3.0,0,3,3,%d,0,0,232,2292,20,0,0.1"},
        {kRadial, "radial", "3,1232,0,3,3,1,4,%d,0,0,232,2292,20,0,0.1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.section);
        std::vector<std::vector<uint8_t>> pictures;
        // The order matters below: pictures[0] is Average, pictures[1] the unknown mode 7 and
        // pictures[2] Modulus.
        for (int mode : {0, 7, 1}) {
            Harmonic h(k.function);
            char record[128];
            // The record doubles as the format string, so each one must hold exactly one %d, at
            // the place of the mode.
            std::snprintf(record, sizeof record, k.record, mode);
            ProfileWrite(h.p().settingsPath, k.section, {{"count", "1"}, {"names", "m"}, {"m", record}});
            h.m().LoadSet(h.p(), "m");
            pictures.push_back(h.Render());
        }
        EXPECT_EQ(pictures[1], pictures[0]);
        // Shows that the mode has a visible effect with these values; without it the equality
        // above would prove little.
        EXPECT_NE(pictures[2], pictures[0]);
    }
}

// ---- Cross Waves ----------------------------------------------------------------

TEST(CrossWaves, AllAmpsZeroDrawsHorizontalBands) {
    Harmonic h(kCross);
    for (const char* amp : {"Amp_2", "Amp_3", "Amp_4", "Amp_5", "Amp_6"}) h.Set(amp, "0");
    h.Set("Frequency_1", "1.5");
    h.Set("Frequency_4", "3.0");  // without amplitude the other waves do not matter
    h.Set("Offset", "0.1");
    h.Render();
    // Offset counts in full turns: 0.1 becomes 0.2 pi radians.
    const double o = 0.1 * kTwoPi;
    for (int r = 0; r < kH; ++r) {
        const double v = static_cast<double>(r) / kH;
        // No column appears in the formula, hence the bands. Row 10 has v = 0.25, so the angle is
        // 0.75 pi - 0.2 pi = 0.55 pi and the value about 0.988.
        const int expected = ScaleToIndex(h.p().settings, std::fabs(std::sin(v * kTwoPi * 1.5 - o)));
        for (int c = 0; c < kW; ++c) ASSERT_EQ(h.At(c, r), expected) << c << "," << r;
    }
}

TEST(CrossWaves, ButtonsReadThePanelFirstAndUndoEachOther) {
    Harmonic h(kCross);
    Program& p = h.p();
    p.panel.SetText(0, "1.5");   // typed, not yet read
    p.panel.SetText(8, "0.35");  // Amp 5
    std::vector<std::string> typed = h.Texts();

    // Slot 0 must go from the typed 1.5 to 3.0. Had the button doubled the value the module last
    // read, 1.0, the field would show 2.0 and the typed text would be lost.
    h.m().ModuleCommand(p, 7001);
    std::vector<std::string> doubled = typed;
    // These are the six frequency slots; the amplitudes between them and Offset in slot 11 must
    // stay as typed.
    for (int slot : {0, 1, 3, 5, 7, 9}) doubled[slot] = slot == 0 ? "3.0" : "2.0";
    EXPECT_EQ(h.Texts(), doubled);
    h.m().ModuleCommand(p, 7002);
    EXPECT_EQ(h.Texts(), typed);

    h.m().ModuleCommand(p, 7003);
    std::vector<std::string> amps = typed;
    amps[2] = "0.2", amps[4] = "0.4", amps[6] = "0.4", amps[8] = "0.7", amps[10] = "0.4";
    EXPECT_EQ(h.Texts(), amps);
    h.m().ModuleCommand(p, 7004);
    EXPECT_EQ(h.Texts(), typed);

    // Halving first is the harder order: 0.35 becomes 0.175, and a value cut to two decimals on
    // the way could not return to 0.35.
    h.m().ModuleCommand(p, 7004);
    h.m().ModuleCommand(p, 7003);
    EXPECT_EQ(h.Texts(), typed);

    // The numbers just outside 7001 to 7004 must leave the panel alone.
    h.m().ModuleCommand(p, 7000);
    h.m().ModuleCommand(p, 7005);
    EXPECT_EQ(h.Texts(), typed);
}

// ---- Flow -----------------------------------------------------------------------

TEST(Flow, NoNoiseMeansIndexZeroWhateverTheWaves) {
    // The noise is a factor of Flow's result, so zero noise gives index 0 for any frequency,
    // offset or wave shape.
    Harmonic h(kFlow);
    h.Set("Octaves", "0");  // the noise is 0 everywhere
    h.Set("Frequency", "5.5");
    h.p().panel.SetText(6, "0.3");  // Offset has no key
    h.p().settings.WaveType = 4;    // 1 - |sin|: the waves themselves are far from 0
    for (uint8_t px : h.Render()) ASSERT_EQ(px, 0);
}

// ---- Harmony --------------------------------------------------------------------

TEST(Harmony, WithoutNoiseScaleADiagonalLattice) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Harmonic h(kHarmony);
        h.Set("Frequency_1", "2.0");
        h.Set("Frequency_2", "3.0");
        h.Set("Offset", "0.05");
        h.Set("Noise_Seed", "777");  // no noise is evaluated, so neither matters
        h.Set("Octaves", "9");
        h.p().panel.modeBox.selected = mode;
        h.Render();
        const double o = 0.05 * kTwoPi;
        for (int r = 0; r < kH; ++r)
            for (int c = 0; c < kW; ++c) {
                const double u = static_cast<double>(c) / kW, v = static_cast<double>(r) / kH;
                // The shortened pi and the order of the operations are part of the expected
                // result. The value is cut to a whole index, so a difference in the last bits can
                // move a pixel by one.
                const double w1 = std::fabs(std::sin((u + v) * kTwoPi * 2.0 + 3.1415926535 + o));
                const double w2 = std::fabs(std::sin((v - u) * kTwoPi * 3.0 - o));
                const double s = w1 + w2;
                // Average halves the sum; Modulus folds it back at 1, so a sum of 1.4 gives 0.6.
                // At column 16, row 10, both waves are sin(0.1 pi), about 0.309, which gives 0.309
                // for Average and 0.618 for Modulus.
                const double value = mode == 0 ? s / 2 : (s <= 1 ? s : 2 - s);
                ASSERT_EQ(h.At(c, r), ScaleToIndex(h.p().settings, value)) << c << "," << r;
            }
    }
}

// ---- Radial ---------------------------------------------------------------------

TEST(Radial, OneWaveDrawsRingsAroundTheSeededCentre) {
    Harmonic h(kRadial);
    h.Set("#_Waves", "1");
    h.Set("Wave_Seed", "4321");
    h.Render();
    SharedRandom random;
    random.Seed(4321);
    // The centre comes from the draws after the first hundred, x before y. Skipping a different
    // number or swapping the two moves the rings.
    for (int i = 0; i < 100; ++i) random.Next();
    const double x = random.Next() / 32767.0, y = random.Next() / 32767.0;
    for (int r = 0; r < kH; ++r)
        for (int c = 0; c < kW; ++c) {
            const double u = static_cast<double>(c) / kW, v = static_cast<double>(r) / kH;
            // Distance is measured in fractions of the width and height, so the rings are ellipses
            // in pixels. With the default Freq. Scale of 4, |sin| repeats every 0.125, which is 8
            // columns but 5 rows.
            const double d = std::sqrt((u - x) * (u - x) + (v - y) * (v - y));
            ASSERT_EQ(h.At(c, r), ScaleToIndex(h.p().settings, std::fabs(std::sin(d * kTwoPi * 4.0))))
                << c << "," << r;
        }
}

TEST(Radial, CentresIgnoreNoiseSeedAndFalloffChangesNothing) {
    auto render = [](const char* noiseSeed, const char* falloff, const char* waveSeed) {
        Harmonic h(kRadial);
        h.Set("Noise_Seed", noiseSeed);
        h.Set("Falloff", falloff);
        h.Set("Wave_Seed", waveSeed);
        h.Set("Mode", "Modulus");
        return h.Render();
    };
    const std::vector<uint8_t> base = render("12", "1.0", "1232");
    EXPECT_EQ(render("4000", "1.0", "1232"), base);
    EXPECT_EQ(render("12", "0.25", "1232"), base);
    // The counterpart to the two equalities: another wave seed does change the picture, so the
    // renders are not equal merely because nothing reacts.
    EXPECT_NE(render("12", "1.0", "1233"), base);
}

TEST(Radial, NoWavesDrawNothingAndSayNothing) {
    for (const char* waves : {"0", "-3"}) {
        Harmonic h(kRadial);
        // A known fill makes both a cleared and a redrawn picture visible in the comparison.
        std::fill(h.p().images.image.pixels.begin(), h.p().images.image.pixels.end(), 17);
        const std::vector<uint8_t> before = h.p().images.image.pixels;
        h.Set("#_Waves", waves);
        EXPECT_EQ(h.Render(), before) << waves;
        EXPECT_TRUE(h.t.host.messages.empty()) << waves;
    }
}

TEST(Radial, NoMemoryForTheWaveTableIsReported) {
    Harmonic h(kRadial);
    std::fill(h.p().images.image.pixels.begin(), h.p().images.image.pixels.end(), 17);
    const std::vector<uint8_t> before = h.p().images.image.pixels;
    // Three waves, the default, need two doubles each, which is 48 bytes with 8-byte doubles, so
    // the limit is 47. It is set after the constructor has allocated the image, so that allocation
    // is not affected.
    h.p().images.allocationLimit = 3 * 2 * sizeof(double) - 1;  // just too small for 3 waves
    EXPECT_EQ(h.Render(), before);
    // Stops the test here if the count is wrong, as the lines below index the first message.
    ASSERT_EQ(h.t.host.messages.size(), 1u);
    EXPECT_EQ(h.t.host.messages[0].text, "Memory allocation error");
    EXPECT_EQ(h.t.host.messages[0].caption, "Error");
    EXPECT_EQ(h.t.host.messages[0].buttons, MessageButtons::Ok);
}

// ---- Flower ---------------------------------------------------------------------

TEST(Flower, MirrorSymmetricAboutTheVerticalCentreLine) {
    Harmonic h(kFlower);
    h.Set("Wave_Scale", "0.5");  // the twist keeps the symmetry
    h.Set("Frequency_2", "5.0");
    h.Render();
    for (int r = 0; r < kH; ++r)
        for (int c = 1; c < kW; ++c) ASSERT_EQ(h.At(c, r), h.At(kW - c, r)) << c << "," << r;
}

TEST(Flower, CentrePixelHasAngleZero) {
    Harmonic h(kFlower);
    h.Set("Wave_Scale", "0.5");
    h.Set("Amplitude", "0.4");
    h.Render();
    // The constant is half of the shortened pi used for Harmony. The sine is practically 1, so m
    // is 0.4 and the final value |sin(0.8 pi)|, about 0.588. Neither the frequencies nor Wave
    // Scale enter the result at this pixel.
    const double m = std::sin(1.57079632675) * 0.4;
    EXPECT_EQ(h.At(kW / 2, kH / 2), ScaleToIndex(h.p().settings, std::fabs(std::sin(m * kTwoPi))));
}

// ---- Reference pictures ----------------------------------------------------------

// 64 x 40 pictures of the noise-free modules, their hashes taken from a separate
// reimplementation of the formulas (same libm, same order of operations).
TEST(HarmonicPictures, NoiseFreeReferences) {
    struct Case {
        Function function;
        std::vector<std::pair<const char*, const char*>> keys;
        int16_t waveType;
        uint64_t hash;
    };
    const Case cases[] = {
        {kCross, {}, 0, 0x43e2137eea819bb5u},   {kCross, {}, 8, 0x876e6e5914827fb5u},  // Triangle
        {kHarmony, {}, 0, 0x0e00f8889c292de5u}, {kHarmony, {{"Mode", "Modulus"}}, 0, 0x91887ad33dbc64a5u},
        {kRadial, {}, 0, 0x901879b082d4cbeau},  {kRadial, {{"Mode", "Modulus"}}, 0, 0xa49d2535eeccbddbu},
        {kFlower, {}, 0, 0xafa13c57b2024d4bu},  {kFlower, {{"Wave_Scale", "0.5"}}, 0, 0x4b1e0113d3b94c4fu},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        Harmonic h(k.function);
        for (const auto& [key, value] : k.keys) h.Set(key, value);
        // Applied after the keys and directly in the settings, because wave shape is not one of
        // the module's fields.
        h.p().settings.WaveType = k.waveType;
        // The position in the table is part of the reference name, so a case inserted in the
        // middle renames those after it; add new ones at the end.
        EXPECT_TRUE(MatchesGolden(h.Render(), kW, kH, "harmonic-plain-" + std::to_string(i), k.hash));
    }
}

// 64 x 40 pictures with the noise at work, their hashes taken from a separate
// reimplementation of the noise, the centre draws and the formulas.
TEST(HarmonicPictures, NoisyReferences) {
    // Has no wave type, unlike the table above: these pictures use the setting a new program
    // starts with.
    struct Case {
        Function function;
        std::vector<std::pair<const char*, const char*>> keys;
        uint64_t hash;
    };
    const Case cases[] = {
        {kCross,
         {{"Frequency_1", "1.5"},
          {"Frequency_2", "2.0"},
          {"Frequency_3", "0.5"},
          {"Frequency_4", "1.25"},
          {"Frequency_5", "3.0"},
          {"Frequency_6", "0.75"},
          {"Amp_2", "0.3"},
          {"Amp_3", "0.25"},
          {"Amp_4", "0.2"},
          {"Amp_5", "0.15"},
          {"Amp_6", "0.1"},
          {"Offset", "0.15"}},
         0xf8cf9d9d4f28c230u},
        {kFlow,
         {{"Noise_Seed", "77"},
          {"Octaves", "5"},
          {"Frequency", "2.5"},
          {"Noise_Scale", "1.5"},
          {"NScale_X", "3.0"},
          {"NScale_Y", "1.5"}},
         0x9b9a99282c54c53eu},
        {kHarmony,
         {{"Noise_Seed", "33"},
          {"Octaves", "3"},
          {"Frequency_1", "1.5"},
          {"Frequency_2", "2.0"},
          {"Noise_Scale", "2.0"},
          {"NScale_X", "2.5"},
          {"NScale_Y", "3.5"},
          {"Offset", "0.1"},
          {"Mode", "Modulus"}},
         0xf7e2914a6ba67d60u},
        {kHarmonyN,
         {{"Noise_Seed", "5"},
          {"Octaves", "6"},
          {"Scale_1", "2.5"},
          {"Scale_2", "1.5"},
          {"NScale_X", "3.0"},
          {"NScale_Y", "2.5"},
          {"Offset", "0.3"}},
         0x1e25e63c407ea7f3u},
        // Four centres: the third draw of each wave is skipped.
        {kRadial,
         {{"Wave_Seed", "999"},
          {"#_Waves", "4"},
          {"Noise_Seed", "44"},
          {"Octaves", "3"},
          {"Noise_Scale", "1.5"},
          {"NScale_X", "2.0"},
          {"NScale_Y", "3.0"},
          {"Freq._Scale", "3.5"},
          {"Offset", "0.05"}},
         0x7ce11fe19aadb137u},
        {kRadial,
         {{"Wave_Seed", "-7"},
          {"#_Waves", "3"},
          {"Noise_Seed", "44"},
          {"Octaves", "3"},
          {"Noise_Scale", "0.75"},
          {"NScale_X", "2.0"},
          {"NScale_Y", "3.0"},
          {"Freq._Scale", "5.0"},
          {"Mode", "Modulus"}},
         0xebb6a6f00b1dd36au},
        // NScale X is ignored; both noise coordinates use NScale Y.
        {kFlower,
         {{"Noise_Seed", "21"},
          {"Octaves", "4"},
          {"Frequency_1", "3.0"},
          {"Frequency_2", "6.0"},
          {"Amplitude", "0.4"},
          {"Noise_Scale", "0.5"},
          {"NScale_X", "9"},
          {"NScale_Y", "2.5"},
          {"Wave_Scale", "0.3"},
          {"Wave_Offset", "1.5"}},
         0xf167e1981cab35d3u},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        Harmonic h(k.function);
        for (const auto& [key, value] : k.keys) h.Set(key, value);
        EXPECT_TRUE(MatchesGolden(h.Render(), kW, kH, "harmonic-noisy-" + std::to_string(i), k.hash));
    }
}

// At the origin the noise with NoiseSeed 12 and 4 octaves is about 0.45312: Flow gives
// trunc(n * sin(n) * 231) = 45 and Harmony-N trunc(|sin(2 pi n) sin(2 pi sqrt(1 - n n))|
// * 231) = 42.
TEST(HarmonicPictures, NoiseAtTheOriginSetsTheFirstPixel) {
    // Both modules must keep their default fields, as seed, octaves and offset enter these
    // numbers. Before the cut they are about 0.1984 * 231 = 45.8 for Flow and 0.183 * 231 = 42.3
    // for Harmony-N.
    Harmonic flow(kFlow);
    flow.Render();
    EXPECT_EQ(flow.At(0, 0), 45);
    Harmonic harmonyN(kHarmonyN);
    harmonyN.Render();
    EXPECT_EQ(harmonyN.At(0, 0), 42);
}

TEST(HarmonicPictures, NoiseScalesReachThePicture) {
    struct Case {
        Function function;
        const char* key;
        const char* value;
        // False states that the key must leave the picture unchanged, as NScale X does for Flower.
        bool changes;
    };
    const Case cases[] = {
        {kFlow, "NScale_X", "3.5", true},     {kFlow, "NScale_Y", "3.5", true},
        {kHarmony, "NScale_X", "4.5", true},  {kHarmony, "NScale_Y", "4.5", true},
        {kHarmonyN, "NScale_X", "3.5", true}, {kHarmonyN, "NScale_Y", "3.5", true},
        {kRadial, "NScale_X", "4.5", true},   {kRadial, "NScale_Y", "4.5", true},
        {kFlower, "NScale_X", "7.5", false},  {kFlower, "NScale_Y", "3.5", true},
        {kFlow, "Noise_Seed", "99", true},    {kHarmonyN, "Octaves", "2", true},
    };
    for (const Case& k : cases) {
        auto render = [&k](bool changed) {
            Harmonic h(k.function);
            // Harmony, Radial and Flower start with Noise Scale 0, where the noise settings could
            // not show in the picture. Flow already starts at 1.0, and Harmony-N has no such key.
            if (k.function != kFlow && k.function != kHarmonyN) h.Set("Noise_Scale", "1.0");
            if (changed) h.Set(k.key, k.value);
            return h.Render();
        };
        EXPECT_EQ(render(true) != render(false), k.changes) << k.function << " " << k.key;
    }
}

// ---- All six: rows on several cores, abort ----------------------------------------

struct ThreadCount {
    // The old count is stored in the initialiser list, before the body changes it. The destructor
    // puts it back even when a failed ASSERT leaves the test early, so later tests run with the
    // count they expect.
    explicit ThreadCount(int n) : saved(ParallelThreads()) { SetParallelThreads(n); }
    ~ThreadCount() { SetParallelThreads(saved); }
    int saved;
};

TEST(HarmonicRows, SeveralCoresDrawTheSamePicture) {
    for (Function f : {kCross, kFlow, kHarmony, kHarmonyN, kRadial, kFlower}) {
        SCOPED_TRACE(f);
        auto render = [f](int threads) {
            // Declared before the Harmonic, so the thread count is in force while the module is
            // opened and rendered, and is restored after the Harmonic has been destroyed.
            ThreadCount pool(threads);
            Harmonic h(f, 160, 120);  // big enough for the pool to share the rows
            if (f != kCross && f != kHarmonyN) h.Set("Noise_Scale", "1.5");
            h.p().settings.WaveType = 8;
            h.p().settings.PlotMode = 2;
            // Both renders start from the same known pixels, so a difference can come from the
            // thread count alone.
            std::fill(h.p().images.image.pixels.begin(), h.p().images.image.pixels.end(), 100);
            return h.Render();
        };
        EXPECT_EQ(render(4), render(1));
    }
}

TEST(HarmonicRows, AbortStopsAfterTheRowInProgress) {
    ThreadCount pool(4);
    Harmonic h(kRadial, 160, 120);
    // 255 marks an untouched pixel: with the default 232 colours, the highest index drawn is 231.
    std::fill(h.p().images.image.pixels.begin(), h.p().images.image.pixels.end(), 255);
    // The first two input checks find nothing and the third finds Escape. The picture is polled
    // once per row, so rows 0, 1 and 2 are drawn and the third check ends the run.
    h.t.host.input = {{}, {}, {InputEvent::Kind::KeyDown, InputEvent::Escape}};
    h.Render();
    EXPECT_EQ(h.t.host.inputChecks.size(), 3u);
    // Checks both directions: no pixel of the first three rows may still be 255, and none from row
    // 3 on may have changed, even though four threads are allowed to work ahead.
    for (int r = 0; r < 120; ++r)
        for (int c = 0; c < 160; ++c) ASSERT_EQ(h.At(c, r) == 255, r >= 3) << c << "," << r;
}

}  // namespace
}  // namespace pixloom::test
