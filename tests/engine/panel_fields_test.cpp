/*
 * Checks that a panel numbers its slots from 0 and that a field converts its text when read,
 * within limits on length and range.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/panel.h"

namespace pixloom::test {
namespace {

TEST(Panel, FieldsReadTheirTextWithinTheirLimits) {
    Panel panel;
    const int i = panel.AddIntegerField("Seed", 5, 18, 3);
    const int r = panel.AddRealField("Scale", 0.25, 18, 7);
    EXPECT_EQ(panel.Text(i), "5");
    EXPECT_EQ(panel.Text(r), "0.25");
    panel.SetText(i, "65537");
    // The low 16 bits are kept: 65537 - 65536 = 1.
    EXPECT_EQ(panel.GetIntegerField(i), 1);
    panel.SetText(i, std::string(69, ' ') + "9");  // the digit is the 70th character
    EXPECT_EQ(panel.GetIntegerField(i), 0);
    panel.SetText(r, "12345678901.5");
    // Only 11 characters are read, so the ".5" is cut off.
    EXPECT_DOUBLE_EQ(panel.GetRealField(r), 12345678901.0);
    panel.SetText(r, "x");
    EXPECT_EQ(panel.GetRealField(r), 0.0);
}

TEST(Panel, HoldsAtMostThirtySlotsAndClearsThemAll) {
    Panel panel;
    for (int k = 0; k < 30; ++k) EXPECT_EQ(panel.AddRealField("F", k, 0, k), k);
    // Fields and labels share the 30 slots; when they are full, adding returns -1.
    EXPECT_EQ(panel.AddIntegerField("G", 1, 0, 0), -1);
    EXPECT_EQ(panel.AddPanelLabel("L", 0, 0), -1);
    panel.Clear();
    EXPECT_EQ(panel.FieldCount(), 0);
    EXPECT_EQ(panel.AddPanelLabel(std::string(40, 'x'), 408, 216), 0);
    // A label keeps at most 29 characters, here of 40.
    EXPECT_EQ(panel.Slot(0).label.size(), 29u);
    EXPECT_EQ(panel.Slot(0).labelX, 408);
}

}  // namespace
}  // namespace pixloom::test
