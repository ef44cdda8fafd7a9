/*
 * Tests what a module does with its panel and its stored sets: fields built on opening, typed text
 * turned into values, values set by key, and records saved and loaded. The fixture opens function
 * 2, so each test starts with a filled panel. ModuleCommand, SaveSet and CloseFunction take in
 * typed text by themselves, while a test that looks at values directly calls ReadPanel first.
 */
#include <gtest/gtest.h>

#include "program/generation.h"
#include "base/profile.h"
#include "support/test_program.h"
#include "test_module.h"

namespace pixloom::test {
namespace {

struct ModuleBaseTest : ::testing::Test {
    ModuleBaseTest() : t(false) {
        p().modules[2] = std::make_unique<TestModule>();
        module = static_cast<TestModule*>(p().modules[2].get());
        OpenFunction(p(), 2);
    }
    Program& p() { return t.p(); }
    TestProgram t;
    // Borrowed from p().modules[2], which owns the module; it stays valid while that slot is not
    // replaced.
    TestModule* module;
};

TEST_F(ModuleBaseTest, PanelHoldsFieldsCaptionModeBoxAndButtons) {
    const Panel& panel = p().panel;
    ASSERT_EQ(panel.FieldCount(), 5);  // four fields and the mode caption
    EXPECT_EQ(panel.Text(0), "1.5");
    EXPECT_EQ(panel.Text(1), "7");
    EXPECT_EQ(panel.Text(2), "0.25");
    EXPECT_EQ(panel.Text(3), "12");
    EXPECT_EQ(panel.Slot(4).kind, SlotKind::Caption);
    EXPECT_EQ(panel.Slot(4).label, "Mode");
    // Positions are columns of 8 pixels: column 29 gives 232, and column 52 below gives 416.
    EXPECT_EQ(panel.Slot(0).labelX, (18 + 11) * 8);
    EXPECT_TRUE(panel.modeBox.present);
    EXPECT_EQ(panel.modeBox.left, 52 * 8);
    ASSERT_EQ(panel.buttons.size(), 1u);
    EXPECT_EQ(panel.buttons[0].id, 7001);
}

TEST_F(ModuleBaseTest, TypedTextIsReadThroughTheFieldLimits) {
    p().panel.SetText(0, "  2.123456789");  // 11 characters are read: "  2.1234567"
    p().panel.SetText(1, "70000");          // low 16 bits: 4464
    // Conversion stops at the x, which leaves -3. This field lands in the shared settings, not in
    // the module.
    p().panel.SetText(3, "-3x");
    module->ReadPanel(p());
    EXPECT_DOUBLE_EQ(module->Real(kScale), 2.1234567);
    EXPECT_EQ(module->Int(p(), kSeed), 4464);
    EXPECT_EQ(p().settings.NoiseSeed, -3);
}

TEST_F(ModuleBaseTest, SetByKeyGoesThroughThePanelText) {
    module->SetByKey(p(), "scale", "0.123456");
    // The value passes through text with four decimals, so 0.123456 is rounded to 0.1235.
    EXPECT_EQ(p().panel.Text(0), "0.1235");
    // Keys match in any letter case, and an integer field keeps only the 2 of "2.5".
    module->SetByKey(p(), "SEED", "2.5");
    EXPECT_EQ(module->Int(p(), kSeed), 2);
    module->SetByKey(p(), "Amount", "9");  // no script key
    EXPECT_DOUBLE_EQ(module->Real(kAmount), 0.25);
    module->SetByKey(p(), "mode", "fancy_style");
    EXPECT_EQ(module->Mode(), 1);
    // An unknown mode name leaves the mode chosen before.
    module->SetByKey(p(), "mode", "nothing");
    EXPECT_EQ(module->Mode(), 1);
    module->SetByKey(p(), "Noise_Seed", "99");
    EXPECT_EQ(p().settings.NoiseSeed, 99);
}

TEST_F(ModuleBaseTest, ModuleCommandReadsTheTypedValueFirst) {
    p().panel.SetText(0, "3");
    module->ModuleCommand(p(), 7001);
    // The result must come from the typed 3, not from the 1.5 the panel showed on opening.
    EXPECT_EQ(p().panel.Text(0), "6.0");
}

TEST_F(ModuleBaseTest, SetRoundTripRestoresRecordFieldsOnly) {
    p().panel.SetText(0, "2.5");
    p().panel.SetText(1, "-4");
    p().panel.SetText(2, "0.75");
    p().settings.WaveType = 3;
    p().settings.PlotMode = 2;
    module->SaveSet(p(), "mine");
    // The record has its own order, not the panel's: Amount with five decimals, Scale with four,
    // then Seed. WaveType is the fifth value, PlotMode the tenth and NoiseSeed the last.
    EXPECT_EQ(ProfileReadString(p().settingsPath, "testmod", "mine"),
              "0.75000,2.5000,-4,0,3,0,232,2292,20,2,12");
    EXPECT_EQ(ProfileReadString(p().settingsPath, "testmod", "names"), "mine");
    EXPECT_EQ(ProfileReadInt(p().settingsPath, "testmod", "count", 0), 1);

    // These values are spoiled first, so that a load which restored nothing would show.
    module->SetByKey(p(), "Scale", "9");
    p().settings.WaveType = 0;
    p().settings.NoiseSeed = 50;
    module->LoadSet(p(), "mine");
    EXPECT_EQ(p().panel.Text(0), "2.5");
    EXPECT_EQ(p().settings.WaveType, 3);
    EXPECT_EQ(p().settings.NoiseSeed, 12);
    EXPECT_EQ(t.host.checkMarkUpdates > 0, true);

    module->SaveSet(p(), "mine");  // a second store keeps count and names
    EXPECT_EQ(ProfileReadInt(p().settingsPath, "testmod", "count", 0), 1);
}

TEST_F(ModuleBaseTest, ShortRecordsGiveZerosAndRealsTruncateIntoIntegers) {
    // The fields fill from the left: Amount 1.5, Scale 2.5, and Seed 7 from 7.9.
    ProfileWrite(p().settingsPath, "testmod", {{"short", "1.5,2.5,7.9"}});
    module->LoadSet(p(), "short");
    EXPECT_DOUBLE_EQ(module->Real(kAmount), 1.5);
    EXPECT_EQ(module->Int(p(), kSeed), 7);
    EXPECT_EQ(p().settings.NoiseSeed, 0);  // a missing field converts as 0
}

TEST_F(ModuleBaseTest, RefusedNamesStoreNothing) {
    // A comma would split the list of names, an equals sign would split the key, and count and
    // names are keys the section itself uses, in any letter case.
    for (const char* name : {"a,b", "count", "NAMES", "x=y", ""}) {
        t.host.messages.clear();
        module->SaveSet(p(), name);
        EXPECT_EQ(t.host.messages.size(), 1u) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(p().settingsPath));
}

TEST_F(ModuleBaseTest, CloseEmptiesThePanelAndKeepsTypedValues) {
    p().panel.SetText(0, "4");
    CloseFunction(p(), 2);
    EXPECT_EQ(p().panel.FieldCount(), 0);
    EXPECT_FALSE(p().panel.modeBox.present);
    // Closing has to read the panel before emptying it, or the typed 4 would be lost.
    EXPECT_DOUBLE_EQ(module->Real(kScale), 4.0);
}

}  // namespace
}  // namespace pixloom::test
