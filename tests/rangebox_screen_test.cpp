// The range box as a script's user meets it: the bar that shows where the value lies in the
// range, the keys that step it, digits typed over the shown number, the limits that hold, clicks,
// and the decimal value it answers with.
#include "harness/harness.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen_helpers.h"

using harness::ExitStatus;
using harness::Key;
using harness::Pos;
using harness::Terminal;

namespace {

// A box 40 wide for the range 0 to 10 (34 columns for 11 values: 3 cells each, 33 cells) sized
// from its text: 9 x 40 at row 7, column 19, the bar on row 11 from column 22.
constexpr int BAR_ROW = 11;
constexpr int BAR_COLUMN = 22;

// Counts the cells drawn in reverse, the one under the digit included. The length is passed in
// because it depends on the range: 33 cells for 11 values, 34 for others.
int filled_cells(const Terminal& t, int cells) {
    int filled = 0;
    for (int c = BAR_COLUMN; c < BAR_COLUMN + cells; ++c)
        if (t.cell(BAR_ROW, c).reverse) ++filled;
    return filled;
}

// The height of 0 has the box sized from its text, which puts the bar on BAR_ROW. The width comes
// last here because it has a default, though on the command line it stands before the range.
std::vector<std::string> range_args(const std::string& min, const std::string& max,
                                    const std::string& value, const std::string& width = "40") {
    return {"--rangebox", "Pick a level", "0", width, min, max, value};
}

TEST(RangeboxScreenTest, TheBarShowsWhereTheValueLiesAndEnterAnswersIt) {
    Terminal t;
    std::vector<std::string> args = {"--title", "Level"};
    for (const std::string& arg : range_args("0", "10", "5"))
        args.push_back(arg);
    t.run_kestro(args);
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // clang-format off
    const std::vector<std::string> box = {
        "+---------------Level------------------+",
        "| Pick a level                         |",
        "|                                      |",
        "| +---------------------------------+  |",
        "| |               5                 |  |",
        "| +---------------------------------+  |",
        "+--------------------------------------+",
        "|       <  OK  >    <Cancel>           |",
        "+--------------------------------------+",
    };
    // clang-format on
    EXPECT_EQ(area(t, {7, 19}, 9, 40), box) << t.dump();
    // (5 + 1) x 3 cells, the digit included.
    EXPECT_EQ(filled_cells(t, 33), 18) << t.dump();
    // Offset 17 is the eighteenth cell and so the last filled one; offset 20 is past the fill and
    // shows the bar's plain colours. Together with the count this shows that the fill starts at
    // the left without gaps.
    EXPECT_TRUE(t.cell(BAR_ROW, BAR_COLUMN + 17).reverse) << t.dump();
    EXPECT_TRUE(colours_are(t.cell(BAR_ROW, BAR_COLUMN + 20), blue, white)) << "gauge_color";
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // The value is compared without a newline after it: the answer is the bare digits.
    EXPECT_EQ(t.stderr_bytes(), "5");
    EXPECT_EQ(t.mode_faults(), "");
}

// Keys pressed in a box for the given range, and what it answers (on standard error, for the
// exit codes that print).
struct KeyCase {
    const char* name;
    std::vector<std::string> range; // min, max, default
    std::vector<Input> keys;
    int status;
    // Empty for the cases that end with 1 or 255, as Cancel and Escape print no value.
    std::string answer;
};

// The focus starts on OK. Left goes from there to the units, then the tens, then past the first
// digit to Cancel. On the tens of 42, "+" gives 52 and "9" gives 92, but with a maximum of 60 the
// 92 is refused and 42 stays. A page is 3 for the range 1 to 100, as 100 values on 34 columns are
// nearly three a cell: from 1 it goes to 4, and from 3 page up stops at 1.
const KeyCase key_cases[] = {
    {"plus adds one on a button", {"0", "10", "5"}, {std::string("+"), Key::Enter}, 0, "6"},
    {"down adds one", {"0", "10", "5"}, {Key::Down, Key::Down, Key::Enter}, 0, "7"},
    {"minus takes one", {"0", "10", "5"}, {std::string("-"), Key::Enter}, 0, "4"},
    {"up takes one", {"0", "10", "5"}, {Key::Up, Key::Enter}, 0, "4"},
    {"home goes to the minimum", {"0", "10", "5"}, {Key::Home, Key::Enter}, 0, "0"},
    {"end goes to the maximum", {"0", "10", "5"}, {Key::End, Key::Enter}, 0, "10"},
    {"one step never passes the maximum",
     {"0", "10", "9"},
     {std::string("+"), std::string("+"), Key::Enter},
     0,
     "10"},
    {"nor the minimum", {"0", "10", "1"}, {Key::Up, Key::Up, Key::Enter}, 0, "0"},
    {"a page is one cell's worth of values",
     {"1", "100", "1"},
     {Key::PageDown, Key::Enter},
     0,
     "4"},
    {"page up stops at the minimum", {"1", "100", "3"}, {Key::PageUp, Key::Enter}, 0, "1"},
    {"escape", {"0", "10", "5"}, {std::string("+"), Key::Esc}, 255, ""},
    {"cancel", {"0", "10", "5"}, {Key::Tab, Key::Enter}, 1, ""},
    {"the cancel button's hot key", {"0", "10", "5"}, {std::string("c")}, 1, ""},
    {"the tens digit steps by ten",
     {"0", "99", "42"},
     {Key::Left, Key::Left, std::string("+"), Key::Enter},
     0,
     "52"},
    {"a digit typed on the tens",
     {"0", "99", "42"},
     {Key::Left, Key::Left, std::string("9"), Key::Enter},
     0,
     "92"},
    {"a digit that would pass the maximum changes nothing",
     {"0", "60", "42"},
     {Key::Left, Key::Left, std::string("9"), Key::Enter},
     0,
     "42"},
    {"a digit typed on the units",
     {"0", "99", "42"},
     {Key::Left, std::string("7"), Key::Enter},
     0,
     "47"},
    {"from the last digit tab goes to OK",
     {"0", "99", "42"},
     {Key::Left, Key::Tab, std::string("+"), Key::Enter},
     0,
     "43"},
    {"left from the first digit goes to the last button",
     {"0", "99", "42"},
     {Key::Left, Key::Left, Key::Left, Key::Enter},
     1,
     ""},
    {"a digit on a button beeps and changes nothing",
     {"0", "99", "42"},
     {std::string("7"), Key::Enter},
     0,
     "42"},
    {"a default above the range is the maximum", {"0", "100", "200"}, {Key::Enter}, 0, "100"},
    {"a default below the range is the minimum", {"-5", "5", "-50"}, {Key::Enter}, 0, "-5"},
    {"a maximum below the minimum is the minimum", {"10", "5", "7"}, {Key::Enter}, 0, "10"},
    {"a negative range", {"-20", "-10", "-15"}, {std::string("-"), Key::Enter}, 0, "-16"},
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class RangeboxKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(RangeboxKeyTest, TheKeysMoveTheValueWithinTheRange) {
    const KeyCase& c = GetParam();
    Terminal t;
    t.run_kestro(range_args(c.range[0], c.range[1], c.range[2]), quick_escape());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    send(t, c.keys);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(c.status)) << t.dump();
    // Checked for the failing statuses too, so a value that Cancel or Escape printed by mistake
    // would show up here.
    EXPECT_EQ(t.stderr_bytes(), c.answer);
    EXPECT_EQ(t.mode_faults(), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, RangeboxKeyTest, testing::ValuesIn(key_cases), case_name<KeyCase>);

// The cells a value fills, by the three ways a range maps onto the bar.
struct FillCase {
    const char* name;
    // In the order of range_args(), which takes them one by one.
    std::vector<std::string> args; // min, max, default, width
    int cells;
    int filled;
};

// Eleven values get 34 / 11 = 3 cells each, so 0 fills 3 and 10 fills 33. With 34 values on 34
// columns the fill is the distance from the minimum, 0 to 33. With 100 values the fill runs from 1
// to 34. The widest range has 2^32 values, more than a 32-bit integer can count, and must still
// stop at the bar's end.
const FillCase fill_cases[] = {
    {"fewer values than columns: the minimum fills one value's cells",
     {"0", "10", "0", "40"},
     33,
     3},
    {"fewer values than columns: the maximum fills the bar", {"0", "10", "10", "40"}, 33, 33},
    {"as many values as columns: the minimum fills none", {"1", "34", "1", "40"}, 34, 0},
    {"as many values as columns: the maximum all but the last", {"1", "34", "34", "40"}, 34, 33},
    {"more values than columns: the minimum fills one", {"1", "100", "1", "40"}, 34, 1},
    {"more values than columns: the maximum", {"1", "100", "100", "40"}, 34, 34},
    {"the widest range fills the bar only",
     {"-2147483648", "2147483647", "2147483647", "40"},
     34,
     34},
};

void PrintTo(const FillCase& c, std::ostream* out) {
    *out << c.name;
}

class RangeboxFillTest : public testing::TestWithParam<FillCase> {};

TEST_P(RangeboxFillTest, TheBarFillsWithTheValue) {
    const FillCase& c = GetParam();
    Terminal t;
    t.run_kestro(range_args(c.args[0], c.args[1], c.args[2], c.args[3]));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // The bar's frame starts one column before its first cell, and the frame stays whole.
    const int first = t.row(BAR_ROW).find("|", 21) + 1;
    int filled = 0;
    // Goes one column past the last cell, onto the bar's right frame. A fill that ran over it
    // would make the count one too high.
    for (int col = first; col < first + c.cells + 1; ++col)
        if (t.cell(BAR_ROW, col).reverse) ++filled;
    EXPECT_EQ(filled, c.filled) << t.dump();
    EXPECT_EQ(t.row(BAR_ROW)[static_cast<size_t>(first + c.cells)], '|') << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // The default comes back unchanged because no key moved it. This holds for defaults inside
    // their range; one outside would be answered as the nearest limit.
    EXPECT_EQ(t.stderr_bytes(), c.args[2]);
    EXPECT_EQ(t.mode_faults(), "");
}

INSTANTIATE_TEST_SUITE_P(Fill, RangeboxFillTest, testing::ValuesIn(fill_cases),
                         case_name<FillCase>);

TEST(RangeboxScreenTest, AClickOnTheBarPutsTheCursorOnTheFirstDigit) {
    Terminal t;
    t.run_kestro(range_args("0", "99", "42"));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    ASSERT_TRUE(t.click(BAR_ROW, 30)) << t.dump();
    // The number's first digit: column 19 + (34 - 2) / 2 + 1.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        // The test must see the cursor here before it types, since a digit typed while a button
        // has the focus changes nothing. 42 takes columns 36 and 37, so the "1" goes on the tens
        // and makes 12.
        return s.cursor() == Pos{BAR_ROW, 36};
    })) << t.dump();
    t.type("1");
    ASSERT_TRUE(t.wait_for_text(" 12 ")) << t.dump();
    // Row 14 is the button row of the box that starts on row 7, and column 40 lies within
    // <Cancel>, which spans columns 39 to 46.
    ASSERT_TRUE(t.click(14, 40)) << "Cancel\n" << t.dump();
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(1));
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(RangeboxScreenTest, TheLastKeyFollowsTheValue) {
    Terminal t;
    t.run_kestro({"--last-key", "--rangebox", "Pick", "0", "40", "0", "10", "5"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // With --last-key the number of the key that ended the box comes after the value, one blank
    // between them.
    EXPECT_EQ(t.stderr_bytes(), "5 10");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(RangeboxScreenTest, AResizeKeepsTheValueAndTheFocus) {
    Terminal t;
    t.run_kestro(range_args("0", "99", "42"));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    send(t, {Key::Left, Key::Left});
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return s.cursor() == Pos{BAR_ROW, 36};
    })) << "the cursor on the tens\n"
        << t.dump();
    t.resize(30, 100);
    // Centred again: row (30 - 1 - 9) / 2, column (100 - 1 - 40) / 2; the bar on row 14.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        // The top is at (30 - 1 - 9) / 2 = 10 and the left side at (100 - 1 - 40) / 2 = 29, so the
        // text is on row 11. Fifteen columns are enough to know it by.
        return area(s, {11, 29}, 1, 15)[0] == "| Pick a level ";
    })) << t.dump();
    // The digit shows where the focus is: 82 means that it stayed on the tens. On the units it
    // would have made 48, and on a button the value would still be 42.
    t.type("8");
    ASSERT_TRUE(t.wait_for_text(" 82 ")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "82");
    EXPECT_EQ(t.mode_faults(), "");
}

} // namespace
