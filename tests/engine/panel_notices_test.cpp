/*
 * Checks that a panel's observer hears of each operation once. The observer turns notices into
 * letters and digits, so one string shows their number and order. Single operations are tried
 * first, then batches, which hold notices back until the outermost one ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/function_list.h"
#include "program/generation.h"
#include "engine/panel.h"
#include "support/test_program.h"
#include "test_module.h"

namespace pixloom::test {
namespace {

// Writes one letter per notice: R rebuilt, a digit per slot text, M mode.
struct Notices : PanelObserver {
    void PanelRebuilt() override { log += 'R'; }
    void SlotTextChanged(int slot) override { log += std::to_string(slot); }
    void ModeChanged() override { log += 'M'; }
    std::string log;
};

struct PanelNoticeTest : ::testing::Test {
    PanelNoticeTest() : t(false) {
        for (int n : {kCrossWaves, kFlow})
            p().modules[static_cast<size_t>(n)] = std::make_unique<TestModule>();
        OpenFunction(p(), kCrossWaves);
        // Attached after the opening, so the fixture's own rebuild is not logged.
        p().panel.observer = &notices;
    }
    // Notices is destroyed before the program, as members go in reverse order, so the panel must
    // drop its pointer first.
    ~PanelNoticeTest() override { p().panel.observer = nullptr; }
    Program& p() { return t.p(); }
    TestProgram t;
    Notices notices;
};

TEST_F(PanelNoticeTest, EachOperationIsOneNotice) {
    struct Case {
        const char* what;
        void (*run)(Program&);
        const char* log;
    };
    // Setting one key announces all four field texts and the mode, hence "0123M". Typed text is
    // not announced, and a header without fields still gives one rebuild.
    const Case cases[] = {
        {"switch", [](Program& q) { SwitchFunction(q, kFlow); }, "R"},
        {"switch to a header", [](Program& q) { SwitchFunction(q, 8); }, "R"},
        {"open", [](Program& q) { OpenFunction(q, kFlow); }, "R"},
        {"close", [](Program& q) { CloseFunction(q, kCrossWaves); }, "R"},
        {"key", [](Program& q) { q.Current()->SetByKey(q, "Seed", "5"); }, "0123M"},
        {"mode", [](Program& q) { q.Current()->SetByKey(q, "Mode", "Fancy_Style"); }, "0123M"},
        {"user typing", [](Program& q) { q.panel.SetText(0, "7"); }, ""},
    };
    for (const Case& c : cases) {
        CloseFunction(p(), p().settings.CurrentFunction);
        OpenFunction(p(), kCrossWaves);
        // Cleared after the reopening, whose own notices are not part of the case.
        notices.log.clear();
        c.run(p());
        EXPECT_EQ(notices.log, c.log) << c.what;
    }
}

TEST_F(PanelNoticeTest, ABatchGivesEachSlotOnceOrOneRebuild) {
    {
        Panel::Batch outer(p().panel);
        {
            Panel::Batch inner(p().panel);
            p().panel.SetIntegerField(2, 4);
            p().panel.SetIntegerField(0, 1);
        }
        // Slot 2 changes for the second time and slot 0 changed after it, yet the log is "02M":
        // each slot once, in slot order.
        p().panel.SetIntegerField(2, 5);
        p().panel.ModeChanged();
        EXPECT_EQ(notices.log, "");
    }
    EXPECT_EQ(notices.log, "02M");
    notices.log.clear();
    {
        Panel::Batch batch(p().panel);
        p().panel.SetIntegerField(1, 4);
        // Clearing makes the pending notice for slot 1 pointless, so only the rebuild is reported.
        p().panel.Clear();
    }
    EXPECT_EQ(notices.log, "R");
}

}  // namespace
}  // namespace pixloom::test
