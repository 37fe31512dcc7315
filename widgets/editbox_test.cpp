// The edit box's line array and moves, which need no terminal: how the array grows, where a
// move puts the view, and which byte a column falls on.
#include "widgets/widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_test_support.h"

namespace {

TEST(EditboxLinesTest, TheArrayGrowsInStepsOf32) {
    EXPECT_EQ(kst_line_slots(1), 34);
    EXPECT_EQ(kst_line_slots(34), 66);
    EXPECT_EQ(kst_line_slots(35), 66);
    EXPECT_EQ(kst_line_slots(64), 98);
    std::vector<std::string> lines(33);
    int slots = 34;
    grow_line_array(lines, &slots, 34);
    EXPECT_EQ(slots, 34) << "room enough already";
    grow_line_array(lines, &slots, 35);
    EXPECT_EQ(slots, 66);
    EXPECT_GE(lines.capacity(), 66u);
}

// A page of 10 lines over 100 lines of text, starting from the top.
struct ScrollCase {
    const char* name;
    int top, current, target;
    bool moved;
    int new_top, new_current;
};

// clang-format off
const ScrollCase scroll_cases[] = {
    {"a move within the page keeps the view", 0, 3, 4, false, 0, 4},
    {"down from the last shown line scrolls a page", 0, 9, 10, true, 10, 10},
    {"up from the first shown line shows the target first", 10, 10, 9, true, 9, 9},
    {"near the end the last page is shown full", 80, 85, 95, true, 90, 95},
    {"past the end goes to the last line", 0, 0, 100, true, 90, 99},
    {"before the start goes to the first line", 50, 55, -10, true, 0, 0},
};
// clang-format on

class EditboxScrollTest : public testing::TestWithParam<ScrollCase> {};

TEST_P(EditboxScrollTest, MovesTheViewAsItShould) {
    const ScrollCase& c = GetParam();
    int top = c.top;
    int current = c.current;
    EXPECT_EQ(editbox_scroll_to(10, 100, &top, &current, c.target), c.moved);
    EXPECT_EQ(top, c.new_top);
    EXPECT_EQ(current, c.new_current);
}

INSTANTIATE_TEST_SUITE_P(Editbox, EditboxScrollTest, testing::ValuesIn(scroll_cases),
                         [](const testing::TestParamInfo<ScrollCase>& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// Going past either end has nowhere to go: nothing moves.
TEST(EditboxScrollTest, AtEitherEndNothingMoves) {
    int top = 0;
    int current = 0;
    EXPECT_FALSE(editbox_scroll_to(10, 100, &top, &current, -1));
    EXPECT_EQ(current, 0);
    top = 90;
    current = 99;
    EXPECT_FALSE(editbox_scroll_to(10, 100, &top, &current, 100));
    EXPECT_EQ(top, 90);
    EXPECT_EQ(current, 99);
    // A text shorter than the page is always shown from its first line.
    top = 0;
    current = 2;
    EXPECT_FALSE(editbox_scroll_to(10, 5, &top, &current, 3));
    EXPECT_EQ(top, 0);
}

TEST(EditboxColumnTest, AColumnFallsOnTheCharacterCoveringIt) {
    const saved_settings saved;
    EXPECT_EQ(column_to_offset("abc", 0), 0);
    EXPECT_EQ(column_to_offset("abc", 2), 2);
    EXPECT_EQ(column_to_offset("abc", 3), 3) << "the very end";
    EXPECT_EQ(column_to_offset("abc", 10), 0) << "beyond the end: the start";
    EXPECT_EQ(column_to_offset("", 0), 0);
    // A tab covers the columns up to the next stop.
    EXPECT_EQ(column_to_offset("a\tb", 5), 1);
    EXPECT_EQ(column_to_offset("a\tb", 8), 2);
}

} // namespace
