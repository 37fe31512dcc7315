// The calendar as a script's user meets it: the month, year and day boxes for a given date, every
// way of moving the date by key and mouse, the week's first day and numbering, the result text.
#include "harness/harness.h"

#include <cctype>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen_helpers.h"

using harness::ExitStatus;
using harness::Key;
using harness::Pos;
using harness::RunOptions;
using harness::Terminal;

namespace {

// 15 August 2021, a Sunday month: 1 August is a Sunday, so with weeks from Sunday the grid has
// five rows and no blank cell before day 1.
const std::vector<std::string> august_2021 = {"15", "8", "2021"};

// Puts the common options first, then --calendar with the prompt, height and width, then the date
// as day, month, year. Options {"--iso-week"} with august_2021 give --iso-week --calendar "Pick a
// day" 3 40 15 8 2021. The default height of 3 is far below the 19 rows that reach the screen,
// because the day grid and the two boxes above it need their own rows.
std::vector<std::string> calendar_args(const std::vector<std::string>& options,
                                       const std::vector<std::string>& date,
                                       const std::string& height = "3",
                                       const std::string& width = "40") {
    std::vector<std::string> args = options;
    // The date must come last and in day, month, year order, since these words are positional; an
    // option added after them would no longer stand before the widget it applies to.
    args.insert(args.end(), {"--calendar", "Pick a day", height, width});
    args.insert(args.end(), date.begin(), date.end());
    return args;
}

// Makes a case's readable name fit for gtest, which accepts only letters, digits and underscores
// in the name of a parameterised test. "^D leaves on the focused button" becomes
// "_D_leaves_on_the_focused_button". Each other character gives one underscore, so two names that
// differ only in punctuation would come out equal, and gtest refuses duplicates within a suite.
std::string case_name(const char* text) {
    std::string name;
    // A plain char may be negative, and isalnum is undefined for negative values other than EOF,
    // hence the cast to unsigned char.
    for (char ch : std::string(text))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

// A 19 x 40 box on 24 x 80 sits at row 2, column 19; its day grid's window at row 10, column
// 23, the day cells of grid row r (from 1) on screen row 10 + r.
constexpr Pos grid_corner{10, 23};

// Gives the screen cell of a day's tens digit, with row counted from 1 and column from 0 for the
// first weekday shown. The week number and its blanks take the first columns of a grid row, then
// each day takes four. day_cell(3, 0) is row 13, column 28, where the "1" of 15 August stands;
// day_cell(3, 1) is column 32, the "1" of 16. For a one-digit day the cell is the blank before the
// digit, still part of its highlight.
Pos day_cell(int row, int column) {
    return {grid_corner.row + row, grid_corner.col + 5 + 4 * column};
}

// Compares the whole box with a picture, so a shift of any part by one cell fails, then checks
// colours and cursor, which the picture can't show. Several tests below take their screen
// positions from this layout.
TEST(CalendarScreenTest, FixedDateShowsItsMonthYearAndDays) {
    Terminal t;
    t.run_kestro(calendar_args({"--title", "When"}, august_2021));
    ASSERT_TRUE(t.wait_for_text("August")) << t.dump();
    // clang-format off
    const std::vector<std::string> box = {
        "+----------------When------------------+",
        "| Pick a day                           |",
        "|                                      |",
        "|  Month            Year               |",
        "|  +---------------++---------------+  |",
        "|  |August         ||2021           |  |",
        "|  +---------------++---------------+  |",
        "|  +-----^(-)-----------------------+  |",
        "|  |    Sun Mon Tue Wed Thu Fri Sat |  |",
        "|  | 31   1   2   3   4   5   6   7 |  |",
        "|  | 32   8   9  10  11  12  13  14 |  |",
        "|  | 33  15  16  17  18  19  20  21 |  |",
        "|  | 34  22  23  24  25  26  27  28 |  |",
        "|  | 35  29  30  31                 |  |",
        "|  |                                |  |",
        "|  +-----v(+)-----------------------+  |",
        "+--------------------------------------+",
        "|       <  OK  >    <Cancel>           |",
        "+--------------------------------------+",
    };
    // clang-format on
    EXPECT_EQ(area(t, {2, 19}, 19, 40), box) << t.dump();
    // With weeks from Sunday, 15 August is the first day of the third week row, so this is row 13,
    // column 28.
    const Pos selected = day_cell(3, 0);
    EXPECT_TRUE(colours_are(t.cell(selected.row, selected.col), white, blue))
        << "the selected day in item_selected_color";
    // Four columns to the right is the tens digit of 16 August, an ordinary day next to the
    // selected one.
    EXPECT_TRUE(colours_are(t.cell(selected.row, selected.col + 4), black, white))
        << "other days in item_color";
    // Row 7, column 23 holds the "A" of August: the box starts at row 2, column 19, and the
    // month's text is five rows down and four columns in.
    EXPECT_TRUE(colours_are(t.cell(7, 23), black, white)) << "the month in item_color";
    // Column 30 is the "O" inside "<  OK  >". The key sequences further down count their steps
    // from this starting focus.
    EXPECT_EQ(t.cursor(), (Pos{19, 30})) << "the focus starts on OK";

    // The date was not touched, so the result must be the one given on the command line.
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // The result goes to standard error with two-digit day and month and no newline at the end: 15
    // 8 2021 comes back as 15/08/2021.
    EXPECT_EQ(t.stderr_bytes(), "15/08/2021");
    EXPECT_EQ(t.mode_faults(), "");
}

// A height and width of 0 leave the size to the program. The result is the same 19 x 40 box at the
// same place as in the test before, and the first week row begins with blanks because the month
// starts in the middle of a week.
TEST(CalendarScreenTest, AutoSizedBoxFitsThePromptAndTheGrid) {
    Terminal t;
    t.run_kestro({"--calendar", "Your birthday, please", "0", "0", "1", "9", "2021"});
    ASSERT_TRUE(t.wait_for_text("September")) << t.dump();
    // 1 September 2021 is a Wednesday: three blank cells before it.
    // clang-format off
    const std::vector<std::string> box = {
        "+--------------------------------------+",
        "| Your birthday, please                |",
        "|                                      |",
        "|  Month            Year               |",
        "|  +---------------++---------------+  |",
        "|  |September      ||2021           |  |",
        "|  +---------------++---------------+  |",
        "|  +-----^(-)-----------------------+  |",
        "|  |    Sun Mon Tue Wed Thu Fri Sat |  |",
        "|  | 35               1   2   3   4 |  |",
        "|  | 36   5   6   7   8   9  10  11 |  |",
        "|  | 37  12  13  14  15  16  17  18 |  |",
        "|  | 38  19  20  21  22  23  24  25 |  |",
        "|  | 39  26  27  28  29  30         |  |",
        "|  |                                |  |",
        "|  +-----v(+)-----------------------+  |",
        "+--------------------------------------+",
        "|       <  OK  >    <Cancel>           |",
        "+--------------------------------------+",
    };
    // clang-format on
    EXPECT_EQ(area(t, {2, 19}, 19, 40), box) << t.dump();
    // Esc ends the widget with 255 and must write nothing, even though a date was selected the
    // whole time.
    t.send_key(Key::Esc);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

// A box asked taller than the screen cannot be made; it is made as tall as the screen instead,
// and a box asked narrower than the grid is widened to hold it.
TEST(CalendarScreenTest, TooTallOrTooNarrowBoxStillShowsTheGrid) {
    // The two limits work in opposite directions: a height of 30 is cut down for the 24 screen
    // rows, and a width of 20 grows to 36. The day grid needs 32 columns, its border two more and
    // the box border another two.
    Terminal t;
    t.run_kestro(calendar_args({}, august_2021, "30", "20"));
    ASSERT_TRUE(t.wait_for_text("August")) << t.dump();
    // The border is on the very first row, where the 19-row box of the other tests starts on row
    // 2. The expected text stops at the corner, so rows are compared without blanks at their end.
    EXPECT_EQ(t.row(0), "                     +----------------------------------+");
    EXPECT_EQ(t.row(22), "                     +----------------------------------+");
    // The last week of August, with both grid borders, proves that the narrow width did not cut
    // the grid at the side and the height left room for all its weeks.
    EXPECT_TRUE(t.contains("| 35  29  30  31                 |")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "15/08/2021");
    EXPECT_EQ(t.mode_faults(), "");
}

// One run of the key tests: options and date go to calendar_args, inputs are sent in order once
// the box is up, and status and result are what the program must leave behind. The result is empty
// for the cases where Cancel or Esc discards the date.
struct MoveCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> date;
    std::vector<Input> inputs;
    int status;
    std::string result;
};

// From OK, Back-Tab reaches the day grid, twice the year box, three times the month box.
const std::vector<Input> to_grid = {Key::BackTab};
// The focus goes round in the order month, year, grid, OK, Cancel, which is why the Tab case needs
// four steps forward from OK to reach the grid. An extra or help button would add stops after OK
// but does not change these backward paths.
const std::vector<Input> to_year = {Key::BackTab, Key::BackTab};
// These lists have to stay above move_cases: objects with dynamic initialisation in one source
// file are set up from top to bottom, and the table copies them while it is built.
const std::vector<Input> to_month = {Key::BackTab, Key::BackTab, Key::BackTab};

// Joins a path to a control with the keys to press there. The first list is taken by value, so the
// shared constants such as to_grid stay as they are for the next case: then(to_grid, {Key::Right,
// Key::Enter}) is BackTab, Right, Enter.
std::vector<Input> then(std::vector<Input> first, const std::vector<Input>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

// clang-format off
const MoveCase move_cases[] = {
    {"Enter accepts the preset date", {}, august_2021, {Key::Enter}, 0, "15/08/2021"},
    {"grid Right is a day on", {}, august_2021, then(to_grid, {Key::Right, Key::Enter}), 0,
     "16/08/2021"},
    {"grid Left is a day back", {}, august_2021, then(to_grid, {Key::Left, Key::Enter}), 0,
     "14/08/2021"},
    {"grid Up is a week back", {}, august_2021, then(to_grid, {Key::Up, Key::Enter}), 0,
     "08/08/2021"},
    {"grid Down is a week on", {}, august_2021, then(to_grid, {Key::Down, Key::Enter}), 0,
     "22/08/2021"},
    {"grid letters and signs", {}, august_2021,
     then(to_grid, {std::string("jjkl+-h"), Key::Enter}), 0, "22/08/2021"},
    {"grid page keys are weeks", {}, august_2021,
     then(to_grid, {Key::PageDown, Key::PageDown, Key::PageUp, Key::Enter}), 0, "22/08/2021"},
    {"a day on across the year", {}, {"31", "12", "2021"},
     then(to_grid, {Key::Right, Key::Enter}), 0, "01/01/2022"},
    {"a week back across the year", {}, {"3", "1", "2022"},
     then(to_grid, {Key::Up, Key::Enter}), 0, "27/12/2021"},
    {"31 January plus one month", {}, {"31", "1", "2021"},
     then(to_month, {Key::Right, Key::Enter}), 0, "03/03/2021"},
    {"31 January plus one month in a leap year", {}, {"31", "1", "2024"},
     then(to_month, {Key::Right, Key::Enter}), 0, "02/03/2024"},
    {"31 March minus one month", {}, {"31", "3", "2021"},
     then(to_month, {Key::Left, Key::Enter}), 0, "03/03/2021"},
    {"month box Down and Up", {}, august_2021,
     then(to_month, {Key::Down, Key::Down, Key::Up, Key::Enter}), 0, "15/09/2021"},
    {"29 February plus one year", {}, {"29", "2", "2024"},
     then(to_year, {Key::Right, Key::Enter}), 0, "01/03/2025"},
    {"29 February minus one year", {}, {"29", "2", "2024"},
     then(to_year, {Key::Left, Key::Enter}), 0, "01/03/2023"},
    {"year box Up is a year back", {}, {"15", "8", "2022"},
     then(to_year, {Key::Up, Key::Enter}), 0, "15/08/2021"},
    {"Tab goes round to the grid", {}, august_2021,
     {Key::Tab, Key::Tab, Key::Tab, Key::Tab, Key::Right, Key::Enter}, 0, "16/08/2021"},
    {"Right on OK moves to Cancel", {}, august_2021, {Key::Right, Key::Enter}, 1, ""},
    {"Left on OK moves to the grid", {}, august_2021, {Key::Left, Key::Right, Key::Enter}, 0,
     "16/08/2021"},
    {"Space on the grid accepts", {}, august_2021, then(to_grid, {Key::Down, std::string(" ")}),
     0, "22/08/2021"},
    {"Cancel prints nothing", {}, august_2021, {Key::Tab, Key::Enter}, 1, ""},
    {"hot key of Cancel", {}, august_2021, {std::string("c")}, 1, ""},
    {"Esc", {}, august_2021, {Key::Esc}, 255, ""},
    {"Enter under --no-ok", {"--no-ok"}, august_2021, {Key::Enter}, 0, "15/08/2021"},
    {"Extra button", {"--extra-button"}, august_2021, {Key::Tab, Key::Enter}, 3, "15/08/2021"},
    {"^D leaves on the focused button", {"--help-button"}, august_2021,
     {Key::Tab, Key::Tab, Ctrl{'d'}}, 2, "15/08/2021"},
    {"date format", {"--date-format", "%Y-%m-%d"}, august_2021, {Key::Enter}, 0, "2021-08-15"},
    {"date format with names", {"--date-format", "%A %d %B"}, august_2021, {Key::Enter}, 0,
     "Sunday 15 August"},
    {"empty date format falls back", {"--date-format", ""}, august_2021, {Key::Enter}, 0,
     "15/08/2021"},
    {"last key follows the date", {"--last-key"}, august_2021, {std::string("o")}, 0,
     "15/08/2021\n-1"},
};
// clang-format on

class CalendarMoveTest : public testing::TestWithParam<MoveCase> {};

// Month and year steps keep the day number and let a day that does not exist run over into the
// next month. 31 January 2021 plus a month is 31 February; February has 28 days, so it becomes 3
// March, and 2 March in the leap year 2024. 29 February plus or minus a year becomes 1 March. In
// the letters case "jjk" goes from 15 to 22, "l" to 23, the "+" and "-" cancel out and "h" returns
// to 22.
TEST_P(CalendarMoveTest, KeysGiveTheDate) {
    const MoveCase& c = GetParam();
    Terminal t;
    t.run_kestro(calendar_args(c.options, c.date), quick_escape());
    // The prompt is the one text all the cases share; their dates fall in different months, so a
    // month name could not be waited for here.
    ASSERT_TRUE(t.wait_for_text("Pick a day")) << t.dump();
    // Keys go out only after the box is drawn, when the focus is known to be on OK and the counted
    // BackTab and Tab steps lead where they should.
    send(t, c.inputs);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(c.status)) << t.dump();
    // The exit status alone does not tell whether a date is due: the extra button (3) and the help
    // button (2) still write it, while Cancel (1) and Esc (255) leave the stream empty.
    EXPECT_EQ(t.stderr_bytes(), c.result);
    EXPECT_EQ(t.mode_faults(), "");
}

// Each row of the table becomes a test of its own, so a failing date does not hide the rows after
// it and one case can be run alone by its name.
INSTANTIATE_TEST_SUITE_P(Calendar, CalendarMoveTest, testing::ValuesIn(move_cases),
                         [](const testing::TestParamInfo<MoveCase>& info) {
                             // The generated name ends the full test name, as in
                             // Calendar/CalendarMoveTest.KeysGiveTheDate/grid_Right_is_a_day_on,
                             // and so must be unique within move_cases.
                             return case_name(info.param.name);
                         });

// One way to set the first weekday or the numbering, with the grid it must give for August 2021.
// The first row of the picture is the weekday header and the other six are weeks, blank where the
// month needs only five.
struct WeekCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> grid; // the day grid's seven rows, 32 columns each
};

// clang-format off
const WeekCase week_cases[] = {
    {"week from Monday by number", {"--week-start", "1"}, {
        "    Mon Tue Wed Thu Fri Sat Sun ",
        " 30                           1 ",
        " 31   2   3   4   5   6   7   8 ",
        " 32   9  10  11  12  13  14  15 ",
        " 33  16  17  18  19  20  21  22 ",
        " 34  23  24  25  26  27  28  29 ",
        " 35  30  31                     ",
    }},
    {"eight is Monday", {"--week-start", "8"}, {
        "    Mon Tue Wed Thu Fri Sat Sun ",
        " 30                           1 ",
        " 31   2   3   4   5   6   7   8 ",
        " 32   9  10  11  12  13  14  15 ",
        " 33  16  17  18  19  20  21  22 ",
        " 34  23  24  25  26  27  28  29 ",
        " 35  30  31                     ",
    }},
    {"hexadecimal six is Saturday", {"--week-start", "0x6"}, {
        "    Sat Sun Mon Tue Wed Thu Fri ",
        " 31       1   2   3   4   5   6 ",
        " 32   7   8   9  10  11  12  13 ",
        " 33  14  15  16  17  18  19  20 ",
        " 34  21  22  23  24  25  26  27 ",
        " 35  28  29  30  31             ",
        "                                ",
    }},
    {"Tu is Tuesday", {"--week-start", "Tu"}, {
        "    Tue Wed Thu Fri Sat Sun Mon ",
        " 30                       1   2 ",
        " 31   3   4   5   6   7   8   9 ",
        " 32  10  11  12  13  14  15  16 ",
        " 33  17  18  19  20  21  22  23 ",
        " 34  24  25  26  27  28  29  30 ",
        " 35  31                         ",
    }},
    {"Tuesday matches no abbreviation", {"--week-start", "Tuesday"}, {
        "    Sun Mon Tue Wed Thu Fri Sat ",
        " 31   1   2   3   4   5   6   7 ",
        " 32   8   9  10  11  12  13  14 ",
        " 33  15  16  17  18  19  20  21 ",
        " 34  22  23  24  25  26  27  28 ",
        " 35  29  30  31                 ",
        "                                ",
    }},
    {"the C locale starts on Sunday", {"--week-start", "locale"}, {
        "    Sun Mon Tue Wed Thu Fri Sat ",
        " 31   1   2   3   4   5   6   7 ",
        " 32   8   9  10  11  12  13  14 ",
        " 33  15  16  17  18  19  20  21 ",
        " 34  22  23  24  25  26  27  28 ",
        " 35  29  30  31                 ",
        "                                ",
    }},
    {"ISO weeks start on Monday", {"--iso-week"}, {
        "    Mon Tue Wed Thu Fri Sat Sun ",
        " 30                           1 ",
        " 31   2   3   4   5   6   7   8 ",
        " 32   9  10  11  12  13  14  15 ",
        " 33  16  17  18  19  20  21  22 ",
        " 34  23  24  25  26  27  28  29 ",
        " 35  30  31                     ",
    }},
    {"ISO weeks on a grid from Sunday", {"--iso-week", "--week-start", "0"}, {
        "    Sun Mon Tue Wed Thu Fri Sat ",
        " 30   1   2   3   4   5   6   7 ",
        " 31   8   9  10  11  12  13  14 ",
        " 32  15  16  17  18  19  20  21 ",
        " 33  22  23  24  25  26  27  28 ",
        " 34  29  30  31                 ",
        "                                ",
    }},
};
// clang-format on

class CalendarWeekTest : public testing::TestWithParam<WeekCase> {};

// The week number depends on the start day too. 1 August 2021 is a Sunday: with weeks from Sunday
// it opens week 31, with weeks from Monday it closes week 30. In the ISO case on a grid from
// Sunday each row carries the ISO week of its first day, so the row 1 to 7 August says 30 although
// Monday the 2nd is already in ISO week 31. A start of 8 wraps round to 1, Monday, and the
// unmatched word "Tuesday" leaves the Sunday start.
TEST_P(CalendarWeekTest, GridFollowsTheWeekStart) {
    const WeekCase& c = GetParam();
    Terminal t;
    t.run_kestro(calendar_args(c.options, august_2021));
    ASSERT_TRUE(t.wait_for_text("August")) << t.dump();
    // All seven rows are compared, the blank sixth week included, so leftover text below a
    // five-week month would also fail.
    EXPECT_EQ(area(t, grid_corner, 7, 32), c.grid) << t.dump();
    // The start day only rearranges the grid; the selected date must come out the same in each
    // case.
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "15/08/2021");
    EXPECT_EQ(t.mode_faults(), "");
}

// The cases share one date, so the options are all that differs between them, and any difference
// in the grid comes from those.
INSTANTIATE_TEST_SUITE_P(Calendar, CalendarWeekTest, testing::ValuesIn(week_cases),
                         [](const testing::TestParamInfo<WeekCase>& info) {
                             // Uses the same naming rule as the key cases: "Tu is Tuesday" becomes
                             // Tu_is_Tuesday.
                             return case_name(info.param.name);
                         });

// January 2021 begins on a Friday: its first row is week 0 of the year, counted from the first
// Sunday (3 January) as week 1, and from the first Monday with weeks from Monday.
TEST(CalendarScreenTest, DaysBeforeTheFirstWeekStartAreWeekZero) {
    // With a start of 0 the first row holds 1 and 2 January and week 1 opens on Sunday the 3rd;
    // with 1 it holds 1 to 3 January and week 1 opens on Monday the 4th. Both must therefore show
    // 0 and then 1.
    for (const char* start : {"0", "1"}) {
        // Declared inside the loop so that each start day gets a fresh terminal and program run.
        Terminal t;
        t.run_kestro(calendar_args({"--week-start", start}, {"1", "1", "2021"}));
        ASSERT_TRUE(t.wait_for_text("January")) << t.dump();
        // Screen row 11 is the first week row, and the four columns from 23 are the week number
        // with the blanks around it.
        EXPECT_EQ(t.row(11).substr(23, 4), "  0 ") << start << "\n" << t.dump();
        EXPECT_EQ(t.row(12).substr(23, 4), "  1 ") << start << "\n" << t.dump();
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
        EXPECT_EQ(t.mode_faults(), "");
    }
}

// A number above 6 is wrapped into the week, as the case with 8 shows, but a negative one is
// refused. The program must end without a key being sent, so the test waits for no text and goes
// straight to the exit.
TEST(CalendarScreenTest, NegativeWeekStartFailsTheWidget) {
    Terminal t;
    t.run_kestro(calendar_args({"--week-start", "-2"}, august_2021));
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    // 255 is also the status of Esc, so the empty stream is checked as well: neither way out may
    // write a date.
    EXPECT_EQ(t.stderr_bytes(), "") << "no date for a widget that failed";
    EXPECT_EQ(t.mode_faults(), "");
}

// One mouse run: the keys in before set the focus, the click follows, then the keys in inputs.
// Where the click is on a button, inputs is empty because the click alone must end the program.
struct ClickCase {
    const char* name;
    std::vector<Input> before;
    Pos click;
    std::vector<Input> inputs;
    int status;
    std::string result;
};

// On September 2021 with weeks from Sunday: three blank cells before 1 September. One click per
// case: curses takes two quick clicks for one double click.
// clang-format off
const ClickCase click_cases[] = {
    {"a day", {}, day_cell(3, 3), {Key::Enter}, 0, "15/09/2021"},
    {"the blank cell before the first", {}, day_cell(1, 0), {Key::Enter}, 0, "29/08/2021"},
    {"the blank cell after the last", {}, day_cell(5, 6), {Key::Enter}, 0, "02/10/2021"},
    {"a day, then keys move on the grid", {}, day_cell(2, 1), {Key::Right, Key::Enter}, 0,
     "07/09/2021"},
    {"a day from the grid", to_grid, day_cell(4, 0), {Key::Enter}, 0, "19/09/2021"},
    {"the month box, then Right", {}, {7, 25}, {Key::Right, Key::Enter}, 0, "01/10/2021"},
    {"the year box, then Right", {}, {7, 42}, {Key::Right, Key::Enter}, 0, "01/09/2022"},
    {"the down arrow on the grid", to_grid, {17, 29}, {Key::Enter}, 0, "08/09/2021"},
    {"the up arrow on the grid", to_grid, {9, 29}, {Key::Enter}, 0, "25/08/2021"},
    {"the down arrow on OK moves to Cancel", {}, {17, 29}, {Key::Enter}, 1, ""},
    {"the Cancel button", {}, {19, 40}, {}, 1, ""},
    {"the OK button", to_month, {19, 29}, {}, 0, "01/09/2021"},
};
// clang-format on

class CalendarClickTest : public testing::TestWithParam<ClickCase> {};

// The blank cells stand for real days. 1 September 2021 is in column 3, so column 0 of that row is
// three days earlier, 29 August; 30 September is in column 4 of the last row, so column 6 is 2
// October. A click on an arrow acts through the control that has the focus: on the grid it moves a
// week, from 1 to 8 September or back to 25 August, but on OK it moves the focus to Cancel, giving
// status 1.
TEST_P(CalendarClickTest, ClickPicksTheDate) {
    const ClickCase& c = GetParam();
    Terminal t;
    t.run_kestro(calendar_args({}, {"1", "9", "2021"}));
    ASSERT_TRUE(t.wait_for_text("September")) << t.dump();
    // The focus has to be set before the click, as the two arrow positions give different results
    // from the grid and from OK.
    send(t, c.before);
    // A click that could not be sent ends the test here; going on would only report a wrong date
    // and hide the cause.
    ASSERT_TRUE(t.click(c.click.row, c.click.col)) << "mouse reporting on";
    send(t, c.inputs);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(c.status)) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), c.result);
    EXPECT_EQ(t.mode_faults(), "");
}

// Separate tests also give each click its own program run, which keeps two clicks of the table
// from ever being joined into a double click.
INSTANTIATE_TEST_SUITE_P(Calendar, CalendarClickTest, testing::ValuesIn(click_cases),
                         [](const testing::TestParamInfo<ClickCase>& info) {
                             return case_name(info.param.name);
                         });

// The click cases check only the final date; this one looks at the screen between the click and
// the exit, where the grid must have changed month.
TEST(CalendarScreenTest, ClickOnTheBlankCellShowsThePreviousMonth) {
    Terminal t;
    t.run_kestro(calendar_args({}, {"1", "9", "2021"}));
    ASSERT_TRUE(t.wait_for_text("September")) << t.dump();
    // Column 1 of the first row is the Monday two days before Wednesday 1 September, so this picks
    // 30 August.
    ASSERT_TRUE(t.click(day_cell(1, 1).row, day_cell(1, 1).col));
    ASSERT_TRUE(t.wait_for_text("August")) << t.dump();
    // The first week row now belongs to August and is full, where September's had three blanks.
    EXPECT_EQ(t.row(11).substr(23, 32), " 31   1   2   3   4   5   6   7 ") << t.dump();
    // 30 August is the Monday of the fifth August row, so the highlight is no longer at the place
    // that was clicked: the day moved from row 11 to row 15 of the screen.
    EXPECT_TRUE(colours_are(t.cell(day_cell(5, 1).row, day_cell(5, 1).col), white, blue))
        << "30 August selected";
    // Before the click the cursor was on OK; a click on a day takes the focus along.
    EXPECT_EQ(t.cursor(), day_cell(5, 1)) << "the focus is on the grid";
    t.send_key(Key::Esc);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.mode_faults(), "");
}

// A date from the test's own clock, in the calendar's default form.
std::string today() {
    // The time is split into local calendar fields, since "today" for a user is the local day and
    // can differ from the one in UTC.
    const time_t now = time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The text needs 11 bytes, ten for a date such as 15/08/2021 and one for the terminator, so 16
    // leaves room.
    char text[16];
    strftime(text, sizeof text, "%d/%m/%Y", &local);
    return text;
}

TEST(CalendarScreenTest, NoDateGivenIsToday) {
    // Taken before the program starts and again after it ends, so the moment at which the program
    // reads its clock must lie between the two.
    const std::string before = today();
    Terminal t;
    // Zeros for day, month and year ask for the current date; the prompt is empty and the size is
    // left to the program.
    t.run_kestro({"--calendar", "", "0", "0", "0", "0", "0"});
    // The label above the month box is waited for, as the month's name depends on the day the test
    // is run.
    ASSERT_TRUE(t.wait_for_text("Month")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    const std::string after = today();
    // A run across midnight may see either day.
    EXPECT_TRUE(t.stderr_bytes() == before || t.stderr_bytes() == after)
        << t.stderr_bytes() << " is neither " << before << " nor " << after;
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(CalendarScreenTest, ResizeKeepsTheDateAndTheFocus) {
    Terminal t;
    t.run_kestro(calendar_args({}, august_2021));
    ASSERT_TRUE(t.wait_for_text("August")) << t.dump();
    // BackTab reaches the grid and Right selects the 16th, so both the focus and the date differ
    // from their starting state before the resize.
    send(t, {Key::BackTab, Key::Right});
    // The screen grows by 6 rows and 20 columns, which moves the centred box by half of each: 3
    // rows down and 10 columns right.
    t.resize(30, 100);
    // The box is centred again on the larger screen: row 5, column 29.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return s.row(5) == "                             +--------------------------------------+";
    })) << t.dump();
    // The third week row was on screen row 13 with the grid from column 23; after the move it is
    // on row 16 from column 33.
    EXPECT_EQ(t.row(16).substr(33, 32), " 33  15  16  17  18  19  20  21 ") << t.dump();
    // This one key tests both things. With the date lost, the result would be the 16th again; with
    // the focus back on OK, Right would move to Cancel and nothing would be written. Only
    // 17/08/2021 shows that both were kept.
    t.send_key(Key::Right);
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "17/08/2021");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(CalendarScreenTest, TraceNamesEachMoveAndEachNameOnce) {
    Terminal t;
    // The trace goes under the terminal's home directory, apart from the checked output on
    // standard error.
    const std::string trace = t.home() + "/trace";
    t.run_kestro(calendar_args({"--trace", trace}, august_2021));
    ASSERT_TRUE(t.wait_for_text("August")) << t.dump();
    // Two moves redraw the grid more than once, which gives the names of days and months a chance
    // to be traced again if they were not remembered.
    send(t, {Key::BackTab, Key::Right, Key::Right, Key::Enter});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // Read only after the exit, when the program can add no more lines.
    const std::string log = read_file(trace);
    // The trace shows the arguments as given, not as drawn: the height is 3 although the box has
    // 19 rows, and the title is <NULL> because no --title was passed.
    EXPECT_NE(log.find("# calendar args:\n"
                       "#         title = <NULL>\n"
                       "#       message = Pick a day\n"
                       "#        height = 3\n"
                       "#         width = 40\n"
                       "#           day = 15\n"
                       "#         month = 8\n"
                       "#          year = 2021\n"),
              std::string::npos)
        << log;
    // Each Right must leave its own line, first for the 16th and then for the 17th. Months count
    // from 1 here, but from 0 in the MON lines checked below, where 7 is August.
    EXPECT_NE(log.find("# current 2021/08/16\n"), std::string::npos) << log;
    EXPECT_NE(log.find("# current 2021/08/17\n"), std::string::npos) << log;
    const std::string sunday = "# DAY(0) = 'Sunday'\n";
    // This has to stop the test when the line is missing. find would return npos, npos + 1 wraps
    // to 0, and the next search would then also find nothing and pass for the wrong reason.
    ASSERT_NE(log.find(sunday), std::string::npos) << log;
    // The second search starts one character after the first hit, so finding nothing means the
    // line occurs exactly once.
    EXPECT_EQ(log.find(sunday, log.find(sunday) + 1), std::string::npos) << "traced once";
    EXPECT_NE(log.find("# MON(7) = 'August'\n"), std::string::npos) << log;
    EXPECT_EQ(t.mode_faults(), "");
}

} // namespace
