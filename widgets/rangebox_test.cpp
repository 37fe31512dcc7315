/*
 * Checks the range bar's arithmetic from tables of literal cases, with no screen opened. One test
 * compares the computed layout field by field; the other passes a layout on to the fill
 * calculation and compares the number of filled cells. Both include the full int range, whose 2^32
 * values an int cannot count.
 */
#include "widgets/widgets.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct LayoutCase {
    const char* name;
    int width, min, max;
    int cells;
    // Cells per value when the values are fewer than the columns, otherwise values per cell,
    // rounded up: 0..10 gives 3 cells to each of 11 values, 1..100 over 21 cells gives 5.
    long long step;
    int frame_column, number_column, digits;
};

TEST(RangeBarLayoutTest, TheRangeMapsOntoTheCellsThatFit) {
    const LayoutCase cases[] = {
        {"fewer values than columns", 40, 0, 10, 33, 3, 2, 17, 2},
        {"more values than columns", 30, 1, 100, 21, 5, 3, 11, 3},
        {"as many values as columns", 40, 1, 34, 34, 1, 2, 17, 2},
        {"a minus sign counts as a digit", 40, -100, 5, 27, 4, 5, 16, 4},
        {"a maximum below the minimum", 40, 10, 5, 34, 34, 2, 17, 2},
        {"the widest range", 40, INT_MIN, INT_MAX, 34, 126322568, 2, 12, 11},
    };
    for (const LayoutCase& c : cases) {
        const kst_range_bar bar = kst_range_bar_layout(c.width, c.min, c.max);
        EXPECT_EQ(bar.cells, c.cells) << c.name;
        EXPECT_EQ(bar.step, c.step) << c.name;
        EXPECT_EQ(bar.frame_column, c.frame_column) << c.name;
        EXPECT_EQ(bar.number_column, c.number_column) << c.name;
        EXPECT_EQ(bar.digits, c.digits) << c.name;
        EXPECT_LE(bar.frame_column + bar.cells + 2, c.width - 1) << c.name << ": inside the box";
    }
}

struct FillCase {
    int width, min, max, value;
    int filled;
};

// In 0..10, 5 is the sixth value and fills 6 * 3 = 18 cells.
TEST(RangeBarFilledTest, TheValueFillsItsShareAndNeverMore) {
    const FillCase cases[] = {
        {40, 0, 10, 5, 18},
        {40, 0, 10, 0, 3},
        {40, 0, 10, 10, 33},
        {30, 1, 100, 1, 1},
        {30, 1, 100, 100, 20},
        {40, 1, 34, 1, 0},
        {40, 1, 34, 34, 33},
        {40, INT_MIN, INT_MAX, INT_MAX, 34},
        {40, INT_MIN, INT_MAX, INT_MIN, 1},
    };
    for (const FillCase& c : cases) {
        const kst_range_bar bar = kst_range_bar_layout(c.width, c.min, c.max);
        EXPECT_EQ(kst_range_bar_filled(bar, c.min, c.max, c.value), c.filled)
            << c.min << ".." << c.max << " at " << c.value << ", width " << c.width;
    }
}

} // namespace
