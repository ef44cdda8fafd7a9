#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/function_list.h"
#include "program/generation.h"
#include "program/table_module.h"
#include "generators/registry.h"
#include "program/parameter_sets.h"
#include "base/profile.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

struct SetsTest : ::testing::Test {
    Program& p() { return t.p(); }
    const std::string& ini() { return p().settingsPath; }
    std::string Read(const char* section, const char* key) { return ProfileReadString(ini(), section, key); }
    void Open(int n) {
        CloseFunction(p(), p().settings.CurrentFunction);
        OpenFunction(p(), n);
    }
    TestProgram t;
};

TEST_F(SetsTest, StoringRegistersANameOnceAndReplacesItsRecord) {
    Open(kStatic);
    p().panel.SetText(0, "77");
    p().Current()->SaveSet(p(), "mine");
    EXPECT_EQ(Read("static", "count"), "1");
    EXPECT_EQ(Read("static", "names"), "mine");
    EXPECT_EQ(Read("static", "mine"), "77,0,0,232,2292,20,0");

    p().panel.SetText(0, "78");
    p().settings.PaletteType = 8;
    p().settings.PlotMode = 4;
    p().Current()->SaveSet(p(), "mine");
    EXPECT_EQ(Read("static", "count"), "1");
    EXPECT_EQ(Read("static", "names"), "mine");
    EXPECT_EQ(Read("static", "mine"), "78,0,8,232,2292,20,4");

    // Leaving the function stores "last", which is registered like any other name.
    SwitchFunction(p(), kPlasma);
    SwitchFunction(p(), kStatic);
    SwitchFunction(p(), kPlasma);
    EXPECT_EQ(Read("static", "count"), "2");
    EXPECT_EQ(Read("static", "names"), "mine,last");
    EXPECT_EQ(Read("plasma", "names"), "last");
}

// Each module's record: what it stores, and that loading it gives the values back
// through the panel.
TEST_F(SetsTest, RecordsOfTheRandomFills) {
    const struct {
        int function;
        const char* section;
        std::vector<const char*> typed;  // panel texts, in slot order
        const char* record;
        std::vector<const char*> loaded;  // the panel after loading it over "1"s
    } cases[] = {
        {kPlasma, "plasma", {"-5", "0.25"}, "-5,0.25000,0,0,232,2292,20,0", {"-5", "0.25"}},
        {kPlasma, "plasma", {"101", "-12.5"}, "101,-12.50000,0,0,232,2292,20,0", {"101", "-12.5"}},
        {kStatic, "static", {"70000"}, "4464,0,0,232,2292,20,0", {"4464"}},
        // Streaks stores only its seed: Grain and Fade stay as they were.
        {kStreaks, "streaks", {"9", "3", "4"}, "9,0,0,232,2292,20,0", {"9", "1", "1"}},
        {kWaterfall,
         "water_fall",
         {"2332", "-3", "500"},
         "2332,-3,500,0,0,232,2292,20,0",
         {"2332", "-3", "500"}},
    };
    for (const auto& c : cases) {
        Open(c.function);
        for (size_t i = 0; i < c.typed.size(); ++i) p().panel.SetText(static_cast<int>(i), c.typed[i]);
        p().Current()->SaveSet(p(), "case");
        EXPECT_EQ(Read(c.section, "case"), c.record) << c.section;

        for (size_t i = 0; i < c.typed.size(); ++i) p().panel.SetText(static_cast<int>(i), "1");
        p().Current()->ReadPanel(p());
        p().Current()->LoadSet(p(), "case");
        for (size_t i = 0; i < c.loaded.size(); ++i)
            EXPECT_EQ(p().panel.Text(static_cast<int>(i)), c.loaded[i]) << c.section << " slot " << i;
    }
}

TEST_F(SetsTest, LoadingStreaksKeepsItsMode) {
    Open(kStreaks);
    p().Current()->SetByKey(p(), "Mode", "Diagonal_2");
    p().Current()->SaveSet(p(), "d2");
    p().Current()->SetByKey(p(), "Mode", "horizontal");
    p().Current()->LoadSet(p(), "d2");
    EXPECT_EQ(p().panel.modeBox.selected, 1);
}

// The shared tail is applied before the palette is rebuilt, and the panel and the check
// marks follow, in that order.
TEST_F(SetsTest, LoadedTailRebuildsPaletteThenPanelThenCheckMarks) {
    struct Events : PanelObserver {
        void SlotTextChanged(int) override { log.push_back('F'); }
        std::string log;
    } events;
    struct Host : RecordingHost {
        void PaletteChanged() override { log->push_back('P'); }
        void CheckMarksChanged() override { log->push_back('M'); }
        std::string* log;
    };
    Host host;
    host.log = &events.log;
    Program q(host);
    q.settingsPath = t.Path("order.ini");
    StartUp(q, 1);
    InstallModules(q);
    OpenFunction(q, kWaterfall);
    q.panel.observer = &events;
    ProfileWrite(q.settingsPath, "water_fall", {{"s", "1,2,3,9,0,100,77,5,2"}});
    events.log.clear();
    q.Current()->LoadSet(q, "s");
    EXPECT_EQ(events.log, "PFFFM");
    EXPECT_EQ(q.settings.WaveType, 9);
    EXPECT_EQ(q.settings.ColorCount, 100);
    EXPECT_EQ(q.palette.table.size(), 100u);
    EXPECT_EQ(q.settings.PaletteSeed, 77);
    EXPECT_EQ(q.settings.NoiseWaveSeed, 5);
    EXPECT_EQ(q.settings.PlotMode, 2);
    q.panel.observer = nullptr;
}

TEST_F(SetsTest, RefusedNamesAndOversizeStoresLeaveTheFileAlone) {
    Open(kStatic);
    p().Current()->SaveSet(p(), "keep");
    const std::string before = t.ReadFile(ini());
    for (const char* name : {"a,b", " Count ", "names", "[x]", " ;note", "   ", "tab\there"}) {
        t.host.messages.clear();
        p().Current()->SaveSet(p(), name);
        ASSERT_EQ(t.host.messages.size(), 1u) << name;
        EXPECT_EQ(t.host.messages[0].caption, "Error");
        EXPECT_EQ(t.ReadFile(ini()), before) << name;
    }

    // Loading refuses the same names: "count" would load its number as a record.
    ProfileWrite(ini(), "static", {{"a,b", "99,9,9,9,9,9,9"}});
    p().panel.SetText(0, "5");
    for (const char* name : {"count", "NAMES", "a,b"}) {
        t.host.messages.clear();
        p().Current()->LoadSet(p(), name);
        EXPECT_EQ(t.host.messages.size(), 1u) << name;
        EXPECT_EQ(p().panel.Text(0), "5") << name;
        EXPECT_EQ(p().settings.ColorCount, 232) << name;
    }
    t.host.messages.clear();
    p().Current()->LoadSet(p(), " ");  // no record, no message
    EXPECT_TRUE(t.host.messages.empty());

    // A Plasma record cannot hold a scale of 251 digits.
    Open(kPlasma);
    p().panel.SetText(1, "1e250");
    t.host.messages.clear();
    p().Current()->SaveSet(p(), "huge");
    EXPECT_EQ(t.host.messages.size(), 1u);
    EXPECT_EQ(Read("plasma", "huge"), "");

    // "names" holds at most 1023 characters.
    Open(kStatic);
    const std::string long20(20, 'n');
    std::string names = "keep";
    int count = 1;
    while (names.size() + 21 <= 1023) {
        names += "," + long20.substr(0, 17) + std::to_string(1000 + count);
        ++count;
    }
    ProfileWrite(ini(), "static", {{"names", names}, {"count", std::to_string(count)}});
    const std::string full = t.ReadFile(ini());
    t.host.messages.clear();
    p().Current()->SaveSet(p(), "one-name-too-many");
    EXPECT_EQ(t.host.messages.size(), 1u);
    EXPECT_EQ(t.ReadFile(ini()), full);
    // Storing over a name already listed still works.
    p().Current()->SaveSet(p(), "keep");
    EXPECT_EQ(t.host.messages.size(), 1u);
}

TEST_F(SetsTest, SaveParametersAsksForANameThenOffersTheCustomPalette) {
    Open(kStatic);
    p().Current()->SaveSet(p(), "last");
    p().Current()->SaveSet(p(), "mine");

    // Okay with a name of more than 29 characters: the field holds 29.
    t.host.setAnswers.push_back(std::string(40, 'x'));
    SaveParameters(p(), kStatic);
    ASSERT_EQ(t.host.setQuestions.size(), 1u);
    EXPECT_EQ(t.host.setQuestions[0], (std::vector<std::string>{"last", "mine"}));
    EXPECT_EQ(Read("static", std::string(29, 'x').c_str()), "50,0,0,232,2292,20,0");
    EXPECT_TRUE(t.host.fileQuestions.empty());  // no custom palette, no question

    // Cancelled with the Custom palette: nothing stored, the palette question follows.
    p().settings.PaletteType = 10;
    const std::string before = t.ReadFile(ini());
    t.host.setAnswers.push_back(std::nullopt);
    t.host.fileAnswers.push_back(t.Path("my.pal"));
    SaveParameters(p(), kStatic);
    EXPECT_EQ(t.ReadFile(ini()), before);
    ASSERT_EQ(t.host.fileQuestions.size(), 1u);
    EXPECT_EQ(t.host.fileQuestions[0].title, "Save Custom Palette");
    EXPECT_EQ(t.host.fileQuestions[0].filters, std::vector<std::string>{"Palette Files"});
    EXPECT_EQ(t.host.fileQuestions[0].patterns, std::vector<std::string>{"*.pal"});
    EXPECT_EQ(p().PalettePath, t.Path("my.pal"));
    EXPECT_TRUE(std::filesystem::exists(t.Path("my.pal")));

    // Emboss and header rows store nothing, but the palette question still comes.
    for (int n : {static_cast<int>(kEmboss), 15}) {
        t.host.setQuestions.clear();
        t.host.fileQuestions.clear();
        SaveParameters(p(), n);
        EXPECT_TRUE(t.host.setQuestions.empty()) << n;
        EXPECT_EQ(t.host.fileQuestions.size(), 1u) << n;
    }
}

TEST_F(SetsTest, HostileSettingsFilesAreReadWithinTheLimits) {
    // Binary bytes, a line of a megabyte, a section without its "]", and a record longer
    // than the 255 characters a record is read into: its last field is cut off.
    std::string junk;
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) & 0xFF);
    const std::string head = "5,1,0,100,2292,20,";
    const std::string record = head + std::string(255 - head.size(), '0') + "7";
    {
        std::ofstream out(ini(), std::ios::binary);
        out << junk << "\n[static\nx=1\n"
            << std::string(1 << 20, 'n') << "\n[static]\nlong=" << record << "\n"
            << "names=" << std::string(1 << 20, ',') << "\ncount=2000000000\n"
            << junk;
    }
    Open(kStatic);
    p().Current()->LoadSet(p(), "long");
    EXPECT_EQ(p().panel.Text(0), "5");
    EXPECT_EQ(p().settings.ColorCount, 100);
    EXPECT_EQ(p().settings.PlotMode, 0);
    t.host.messages.clear();
    p().Current()->SaveSet(p(), "new");  // "names" is full already
    EXPECT_EQ(t.host.messages.size(), 1u);
    p().Current()->SaveSet(p(), "long");  // but a stored record can be replaced
    EXPECT_EQ(Read("static", "long"), "5,1,0,100,2292,20,0");
    EXPECT_NE(t.ReadFile(ini()).find(junk), std::string::npos);  // the rest stays as it was
}

TEST_F(SetsTest, LoadParametersAsksOnlyWhenSetsAreStored) {
    Open(kWaterfall);
    LoadParameters(p(), kWaterfall);
    EXPECT_TRUE(t.host.setQuestions.empty());
    EXPECT_TRUE(t.host.fileQuestions.empty());

    // A set that uses the Custom palette: after loading it the palette file is asked for.
    ProfileWrite(ini(), "water_fall",
                 {{"count", "2"},
                  {"names", "plain,custom,unlisted"},
                  {"plain", "1,1,1,0,0,232,2292,20,0"},
                  {"custom", "5,6,7,0,10,232,2292,20,0"}});
    t.host.setAnswers.push_back("custom");
    t.host.fileAnswers.push_back(std::nullopt);
    LoadParameters(p(), kWaterfall);
    ASSERT_EQ(t.host.setQuestions.size(), 1u);
    EXPECT_EQ(t.host.setQuestions[0], (std::vector<std::string>{"plain", "custom"}));  // "count" names
    EXPECT_EQ(p().panel.Text(0), "5");
    EXPECT_EQ(p().settings.PaletteType, 10);
    ASSERT_EQ(t.host.fileQuestions.size(), 1u);
    EXPECT_EQ(t.host.fileQuestions[0].title, "Load Custom Palette");

    // Cancelled: nothing loaded.
    t.host.setAnswers.push_back(std::nullopt);
    p().panel.SetText(0, "9");
    LoadParameters(p(), kWaterfall);
    EXPECT_EQ(p().panel.Text(0), "9");
}

}  // namespace
}  // namespace pixloom::test
