/*
 * Checks the gauge's line parser and fill calculation against tables of cases, calling both
 * directly, without a window or an input stream.
 */
#include "widgets/widgets.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct NumberCase {
    const char* line;
    bool number;
    // Compared only when number is true; a rejected line's entry is not looked at.
    int value;
};

TEST(GaugeNumberTest, PercentageLinesAreWholeNumbersNotBelowZero) {
    const NumberCase cases[] = {
        {"42\n", true, 42},
        {"42", true, 42},
        {"  42 \n", true, 42},
        {"+7\n", true, 7},
        {"42 and more\n", true, 42},
        {"\n", true, 0}, // no digits, but it starts with white space
        {"", true, 0},
        {" abc\n", true, 0},
        {"abc\n", false, 0},
        {"42%\n", false, 0},
        {"4x2\n", false, 0},
        {"-5\n", false, 0},
        {"-0\n", true, 0},
        {"0x10\n", false, 0},
        {"99999999999999999999\n", true, INT_MAX},
    };
    for (const NumberCase& c : cases) {
        // An accepted line never gives -1, so a call that returns true without storing a value
        // fails below.
        int value = -1;
        EXPECT_EQ(kst_gauge_number(c.line, &value), c.number) << '"' << c.line << '"';
        if (c.number) {
            EXPECT_EQ(value, c.value) << '"' << c.line << '"';
        }
    }
}

struct FillCase {
    int cells;
    // Cells times percent, so 100 makes one whole cell: 32 cells at 50 give 1600, which fills 16.
    long long share;
    int filled;
};

TEST(GaugeFilledTest, TheFillNeverPassesTheBar) {
    // The LL keeps the INT_MAX product from overflowing int before the call.
    const FillCase cases[] = {
        {32, 0, 0},     {32, 32 * 50, 16},  {30, 30 * 50, 15},  {32, 99, 0},
        {32, 100, 1},   {32, 32 * 100, 32}, {32, 32 * 250, 32}, {32, 32LL * INT_MAX, 32},
        {32, -3200, 0}, {0, 5000, 0},       {-4, 5000, 0},
    };
    for (const FillCase& c : cases)
        EXPECT_EQ(kst_gauge_filled(c.cells, c.share), c.filled)
            << c.cells << " cells, share " << c.share;
}

} // namespace
