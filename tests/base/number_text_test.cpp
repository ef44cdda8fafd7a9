/*
 * Pins how numbers turn into text and back: reals are rounded to four decimals and keep at least
 * one, while both parsers read the number at the start of the text and give 0 when there is none.
 * The last test repeats the conversion under a locale with a decimal comma.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "base/number_text.h"

namespace pixloom::test {
namespace {

TEST(FormatReal, TrimsZerosAndKeepsOneDecimal) {
    const std::pair<double, const char*> cases[] = {
        {2, "2.0"}, {0.5, "0.5"},     {-0.25, "-0.25"},  {123.45678, "123.4568"},
        {0, "0.0"}, {0.00004, "0.0"}, {1e6, "1000000.0"}};
    for (auto [value, text] : cases) EXPECT_EQ(FormatReal(value), text) << value;
}

TEST(NumberText, ParsesLikeTheFieldsAndRecords) {
    EXPECT_EQ(ParseInteger("  -12abc"), -12);
    EXPECT_EQ(ParseInteger("2.5"), 2);
    EXPECT_EQ(ParseInteger(""), 0);
    EXPECT_EQ(ParseInteger("+7"), 7);
    EXPECT_EQ(ParseInteger("- 7"), 0);
    EXPECT_DOUBLE_EQ(ParseReal(" 1.5e2x"), 150.0);
    EXPECT_DOUBLE_EQ(ParseReal("-.5"), -0.5);
    EXPECT_DOUBLE_EQ(ParseReal("3."), 3.0);
    EXPECT_DOUBLE_EQ(ParseReal("1e"), 1.0);
    EXPECT_EQ(ParseReal("abc"), 0.0);
    EXPECT_EQ(ParseReal("0x10"), 0.0);
    EXPECT_EQ(ParseReal("inf"), 0.0);
    EXPECT_EQ(ParseReal("nan"), 0.0);
}

TEST(NumberText, IgnoresTheProcessLocale) {
    // A desktop session may run with a comma as decimal separator.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because the next setlocale call may overwrite the text behind the pointer, and the
    // end of the test needs it to restore the locale.
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale here";
    EXPECT_EQ(FormatReal(2.5), "2.5");
    EXPECT_DOUBLE_EQ(ParseReal("2.5"), 2.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
}  // namespace pixloom::test
