// The time box as a script's user meets it: the three fields, typing into them, stepping and
// wrapping, the focus order, clicks, the result in its default and --time-format forms, and the
// current time for negative arguments.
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
using harness::Terminal;

namespace {

// Options go in front of --timebox and the three time strings go last, as the hour, minute and
// second. The 3 and 30 are fixed here, and the box positions the tests below use hold only for
// that size on a 24 x 80 screen.
std::vector<std::string> timebox_args(const std::vector<std::string>& options,
                                      const std::vector<std::string>& time) {
    std::vector<std::string> args = options;
    args.insert(args.end(), {"--timebox", "Wake me at", "3", "30"});
    args.insert(args.end(), time.begin(), time.end());
    return args;
}

// Three different one-digit values: a mix-up of fields would show in the result, and so would a
// missing leading zero, since 7, 5 and 9 must come out as 07:05:09.
const std::vector<std::string> seven_o_five = {"7", "5", "9"};

// GoogleTest wants parameter names made of letters, digits and underscores, and unique within a
// suite. "hour 24" becomes "hour_24"; two names that differ only in punctuation would clash.
std::string case_name(const char* text) {
    std::string name;
    // isalnum is undefined for a negative char, so each one is made unsigned before the call.
    for (char ch : std::string(text))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

// A 10 x 30 box on 24 x 80 sits at row 6, column 24; the fields' values on row 10.
constexpr int field_row = 10;
// The left border is at column 24, followed by six blanks and the field's own bar at 31, so the
// first digit of the hour is at 24 + 8 = 32.
constexpr int hour_column = 32;
// Each field starts five columns after the one before: two digits, a bar, the colon and a bar.
constexpr int minute_column = 37;
constexpr int second_column = 42;

TEST(TimeboxScreenTest, FieldsShowTheGivenTime) {
    Terminal t;
    t.run_kestro({"--title", "Alarm", "--timebox", "Wake me at", "3", "30", "7", "5", "9"});
    ASSERT_TRUE(t.wait_for_text("Wake me at")) << t.dump();
    // clang-format off
    const std::vector<std::string> box = {
        "+----------Alarm-------------+",
        "| Wake me at                 |",
        "|                            |",
        "|      +--+ +--+ +--+        |",
        "|      |07|:|05|:|09|        |",
        "|      +--+ +--+ +--+        |",
        "|                            |",
        "+----------------------------+",
        "|   <  OK  >  <Cancel>       |",
        "+----------------------------+",
    };
    // clang-format on
    EXPECT_EQ(area(t, {6, 24}, 10, 30), box) << t.dump();
    // Read before any key is sent, while OK has the focus, so this is the colour of a field
    // without the focus.
    EXPECT_TRUE(colours_are(t.cell(field_row, hour_column), black, white))
        << "values in item_color";
    // The button row is 6 + 8 = 14, and the O of OK is seven columns right of the border, at 24 +
    // 7 = 31.
    EXPECT_EQ(t.cursor(), (Pos{14, 31})) << "the focus starts on OK";
    t.send_key(Key::BackTab);
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return s.cursor() == Pos{field_row, 42};
    })) << "Back-Tab puts the cursor on the second field";
    // The focus is on a field now, not on OK, yet Enter still accepts the time and exits with 0.
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // The result goes to standard error, with two digits a field and no newline after it.
    EXPECT_EQ(t.stderr_bytes(), "07:05:09");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(TimeboxScreenTest, AutoSizedBoxIsAtLeastSixteenColumns) {
    Terminal t;
    t.run_kestro({"--timebox", "", "0", "0", "23", "59", "0"});
    // The box has no message to wait for, so the hour's value shows that it has been drawn.
    ASSERT_TRUE(t.wait_for_text("|23|")) << t.dump();
    // clang-format off
    const std::vector<std::string> box = {
        "+------------------+",
        "|                  |",
        "|                  |",
        "| +--+ +--+ +--+   |",
        "| |23|:|59|:|00|   |",
        "| +--+ +--+ +--+   |",
        "|                  |",
        "+------------------+",
        "|<  OK  > <Cancel> |",
        "+------------------+",
    };
    // clang-format on
    EXPECT_EQ(area(t, {6, 29}, 10, 20), box) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "23:59:00");
    EXPECT_EQ(t.mode_faults(), "");
}

// One run of the time box: its arguments, the keys sent once it is up, and how it must end. The
// statuses in the table are 0 for accepting, 1 for Cancel, 2 for Help, 3 for the extra button and
// 255 for Esc.
struct TimeCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> time;
    std::vector<Input> inputs;
    int status;
    // The whole of standard error. It is empty for Cancel and Esc, while Help and the extra button
    // still give the time.
    std::string result;
};

// From OK, Back-Tab reaches the second field, twice the minute field, three times the hour.
const std::vector<Input> to_second = {Key::BackTab};
// These lists must stay above time_cases: globals in one source file are built in order, and the
// table's calls to then read them while it is being built.
const std::vector<Input> to_minute = {Key::BackTab, Key::BackTab};
const std::vector<Input> to_hour = {Key::BackTab, Key::BackTab, Key::BackTab};

// The first list is taken by value, so the shared to_hour and its like stay unchanged.
// then(to_hour, {Key::Down, Key::Enter}) gives three Back-Tabs, Down and Enter.
std::vector<Input> then(std::vector<Input> first, const std::vector<Input>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

// clang-format off
const TimeCase time_cases[] = {
    {"Enter accepts the given time", {}, seven_o_five, {Key::Enter}, 0, "07:05:09"},
    {"Down steps the hour up", {}, seven_o_five, then(to_hour, {Key::Down, Key::Enter}), 0,
     "08:05:09"},
    {"Up steps the minute down", {}, seven_o_five, then(to_minute, {Key::Up, Key::Enter}), 0,
     "07:04:09"},
    {"plus and minus", {}, seven_o_five, then(to_second, {std::string("++-+"), Key::Enter}), 0,
     "07:05:11"},
    {"page keys step too", {}, seven_o_five,
     then(to_second, {Key::PageDown, Key::PageDown, Key::PageUp, Key::Enter}), 0, "07:05:10"},
    {"minute 0 minus one wraps to 59", {}, {"7", "0", "9"},
     then(to_minute, {Key::Up, Key::Enter}), 0, "07:59:09"},
    {"hour 23 plus one wraps to 0", {}, {"23", "5", "9"},
     then(to_hour, {Key::Down, Key::Enter}), 0, "00:05:09"},
    {"second 59 plus one wraps to 0", {}, {"7", "5", "59"},
     then(to_second, {Key::Down, Key::Enter}), 0, "07:05:00"},
    {"Home gives 0", {}, seven_o_five, then(to_second, {Key::Home, Key::Enter}), 0, "07:05:00"},
    {"End gives 23 for the hour", {}, seven_o_five, then(to_hour, {Key::End, Key::Enter}), 0,
     "23:05:09"},
    {"End gives 59 for the minute", {}, seven_o_five, then(to_minute, {Key::End, Key::Enter}), 0,
     "07:59:09"},
    {"typing appends a digit", {}, {"1", "5", "9"}, then(to_hour, {std::string("2"), Key::Enter}),
     0, "12:05:09"},
    {"a digit past the period is refused", {}, {"1", "5", "9"},
     then(to_hour, {std::string("25"), Key::Enter}), 0, "12:05:09"},
    {"Delete drops the last digit", {}, {"1", "5", "9"},
     then(to_hour, {std::string("2"), Key::Delete, Key::Enter}), 0, "01:05:09"},
    {"Home then two digits", {}, seven_o_five,
     then(to_minute, {Key::Home, std::string("45"), Key::Enter}), 0, "07:45:09"},
    {"digits on a button change nothing", {}, seven_o_five, {std::string("4"), Key::Enter}, 0,
     "07:05:09"},
    {"Tab goes round to the hour", {}, seven_o_five, {Key::Tab, Key::Tab, Key::Down, Key::Enter},
     0, "08:05:09"},
    {"Right moves to the next field", {}, seven_o_five,
     then(to_hour, {Key::Right, Key::Down, Key::Enter}), 0, "07:06:09"},
    {"Left from OK reaches the second", {}, seven_o_five, {Key::Left, Key::Down, Key::Enter}, 0,
     "07:05:10"},
    {"Down on a button does nothing", {}, seven_o_five, {Key::Down, Key::Enter}, 0, "07:05:09"},
    {"Space on a field accepts", {}, seven_o_five, then(to_hour, {std::string(" ")}), 0,
     "07:05:09"},
    {"Cancel prints nothing", {}, seven_o_five, {Key::Tab, Key::Enter}, 1, ""},
    {"hot key of Cancel", {}, seven_o_five, {std::string("c")}, 1, ""},
    {"Esc", {}, seven_o_five, {Key::Esc}, 255, ""},
    {"Help button", {"--help-button"}, seven_o_five, {Key::Tab, Key::Tab, Key::Enter}, 2,
     "07:05:09"},
    {"^D leaves with the focused button", {"--extra-button"}, seven_o_five,
     {Key::Tab, Ctrl{'d'}}, 3, "07:05:09"},
    {"Enter under --no-ok", {"--no-ok"}, seven_o_five, {Key::Enter}, 0, "07:05:09"},
    {"time format without seconds", {"--time-format", "%H:%M"}, seven_o_five, {Key::Enter}, 0,
     "07:05"},
    {"time format of twelve hours", {"--time-format", "%I.%M.%S %p"}, {"19", "5", "9"},
     {Key::Enter}, 0, "07.05.09 PM"},
    {"empty time format falls back", {"--time-format", ""}, seven_o_five, {Key::Enter}, 0,
     "07:05:09"},
    {"last key follows the time", {"--last-key"}, seven_o_five, {std::string("o")}, 0,
     "07:05:09\n-1"},
};
// clang-format on

class TimeboxKeyTest : public testing::TestWithParam<TimeCase> {};

// Typing works on the value as a number. From hour 1, the digit 2 gives 1 * 10 + 2 = 12; a 5 would
// then give 125, past 23, so 12 stays. Home sets 0, after which 4 and 5 give 4 and then 45.
TEST_P(TimeboxKeyTest, KeysGiveTheTime) {
    const TimeCase& c = GetParam();
    Terminal t;
    t.run_kestro(timebox_args(c.options, c.time), quick_escape());
    // Keys are held back until the box is on the screen. All cases use timebox_args, so this
    // message is there whatever the options are.
    ASSERT_TRUE(t.wait_for_text("Wake me at")) << t.dump();
    // The inputs go out without a look at the screen in between, so a case is judged only by its
    // end. The last input of each case must therefore close the box.
    send(t, c.inputs);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(c.status)) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), c.result);
    EXPECT_EQ(t.mode_faults(), "");
}

// The generator receives a TestParamInfo, not the text, so a lambda picks out the name. A case is
// then listed as, for example, Up_steps_the_minute_down.
INSTANTIATE_TEST_SUITE_P(Timebox, TimeboxKeyTest, testing::ValuesIn(time_cases),
                         [](const testing::TestParamInfo<TimeCase>& info) {
                             return case_name(info.param.name);
                         });

// The table above checks only the final result of a refused digit; here the bell and the fields on
// the screen are checked as well.
TEST(TimeboxScreenTest, RefusedDigitRingsTheBellAndKeepsTheValue) {
    Terminal t;
    t.run_kestro(timebox_args({}, {"1", "5", "9"}));
    ASSERT_TRUE(t.wait_for_text("Wake me at")) << t.dump();
    send(t, {Key::BackTab, Key::BackTab, Key::BackTab, std::string("2")});
    // Waiting for 12 first makes sure the accepted digit has been handled before the bells are
    // counted as 0.
    ASSERT_TRUE(t.wait_for_text("|12|")) << t.dump();
    EXPECT_EQ(t.bells(), 0);
    t.type("5");
    // 125 is more than 23, so the 5 is refused. The bell arrives some time after the key, hence
    // the wait rather than a direct check.
    EXPECT_TRUE(t.wait_for([](const Terminal& s) { return s.bells() == 1; })) << t.dump();
    EXPECT_TRUE(t.contains("|12|:|05|:|09|")) << t.dump();
    t.send_key(Key::Esc);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.mode_faults(), "");
}

struct FailureCase {
    const char* name;
    std::vector<std::string> time;
};

// Each case has one value just past its largest, 23 or 59, and the other two in range, so only
// that value can cause the failure. Second 60 is refused too, although C's struct tm allows it for
// a leap second.
const FailureCase failure_cases[] = {
    {"hour 24", {"24", "0", "0"}},
    {"minute 60", {"23", "60", "0"}},
    {"second 60", {"0", "0", "60"}},
};

class TimeboxFailureTest : public testing::TestWithParam<FailureCase> {};

// No key is sent: the run has to end by itself.
TEST_P(TimeboxFailureTest, ValueOutOfRangeFailsTheWidget) {
    Terminal t;
    t.run_kestro(timebox_args({}, GetParam().time));
    // Esc gives 255 as well, so the status alone does not tell a failure from a cancelled box.
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.stderr_bytes(), "") << "no time for a widget that failed";
    EXPECT_EQ(t.mode_faults(), "");
}

INSTANTIATE_TEST_SUITE_P(Timebox, TimeboxFailureTest, testing::ValuesIn(failure_cases),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return case_name(info.param.name);
                         });

struct ClickCase {
    const char* name;
    // A position on the whole screen, not within the box. For the buttons it is the first letter
    // of the label: the C of Cancel is at 24 + 15 = 39.
    Pos click;
    // Empty for the buttons, where the click alone ends the run. A click on a field only moves the
    // focus, and the keys after it show which field got it: on the second, Delete turns 9 into 0
    // and the digit 7 makes it 7.
    std::vector<Input> inputs;
    int status;
    std::string result;
};

// clang-format off
const ClickCase click_cases[] = {
    {"the hour field", {field_row, hour_column}, {Key::Down, Key::Enter}, 0, "08:05:09"},
    {"the minute field", {field_row, minute_column + 1}, {Key::Down, Key::Enter}, 0,
     "07:06:09"},
    {"the second field", {field_row, second_column}, {Key::Delete, std::string("7"), Key::Enter},
     0, "07:05:07"},
    {"the Cancel button", {14, 39}, {}, 1, ""},
    {"the OK button", {14, 31}, {}, 0, "07:05:09"},
};
// clang-format on

class TimeboxClickTest : public testing::TestWithParam<ClickCase> {};

TEST_P(TimeboxClickTest, ClickFocusesAFieldOrPressesAButton) {
    const ClickCase& c = GetParam();
    Terminal t;
    t.run_kestro(timebox_args({}, seven_o_five));
    ASSERT_TRUE(t.wait_for_text("Wake me at")) << t.dump();
    // The test stops here if the click fails, since the keys that follow would otherwise go to OK,
    // which has the focus at the start.
    ASSERT_TRUE(t.click(c.click.row, c.click.col)) << "mouse reporting on";
    send(t, c.inputs);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(c.status)) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), c.result);
    EXPECT_EQ(t.mode_faults(), "");
}

INSTANTIATE_TEST_SUITE_P(Timebox, TimeboxClickTest, testing::ValuesIn(click_cases),
                         [](const testing::TestParamInfo<ClickCase>& info) {
                             return case_name(info.param.name);
                         });

// The times of day from one reading of the clock to another, in the default form, so that a
// result read between the two can be checked without waiting on the clock.
std::vector<std::string> times_between(time_t first, time_t last, const char* format) {
    std::vector<std::string> out;
    // Both ends are included, one entry a second: a run from 10:41:59 to 10:42:01 gives three. If
    // the clock was set back in between, the list is empty and nothing matches.
    for (time_t t = first; t <= last; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        // Room for the eight characters of 07:05:09 and the closing NUL. A longer format needs a
        // larger buffer, as strftime leaves the contents undefined when the text does not fit.
        char text[16];
        strftime(text, sizeof text, format, &local);
        out.push_back(text);
    }
    return out;
}

// The match is exact and an empty list gives false. Repeated entries, which a format without the
// clock's seconds produces, do no harm.
bool one_of(const std::string& text, const std::vector<std::string>& choices) {
    for (const std::string& choice : choices)
        if (text == choice) return true;
    return false;
}

TEST(TimeboxScreenTest, NegativeArgumentsAreTheCurrentTime) {
    // Read before the program starts, and again after it has ended, so the program's own reading
    // lies between the two even when a minute or midnight passes.
    const time_t before = time(nullptr);
    Terminal t;
    t.run_kestro({"--timebox", "", "0", "0", "-1", "-1", "-1"});
    // Neither a message nor the values are known here, so the frames of the three fields are what
    // to wait for.
    ASSERT_TRUE(t.wait_for_text("+--+ +--+ +--+")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    const time_t after = time(nullptr);
    EXPECT_TRUE(one_of(t.stderr_bytes(), times_between(before, after, "%H:%M:%S")))
        << t.stderr_bytes();
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(TimeboxScreenTest, OneNegativeArgumentTakesThatFieldFromTheClock) {
    const time_t before = time(nullptr);
    Terminal t;
    // -5 shows that a negative value other than -1 also means the current time, and that the hour
    // and second beside it are kept as given.
    t.run_kestro(timebox_args({}, {"7", "-5", "9"}));
    ASSERT_TRUE(t.wait_for_text("Wake me at")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    const time_t after = time(nullptr);
    // The 07 and 09 are plain text to strftime, so only the minute comes from the clock. From
    // 10:41:59 to 10:42:00 the choices are 07:41:09 and 07:42:09.
    EXPECT_TRUE(one_of(t.stderr_bytes(), times_between(before, after, "07:%M:09")))
        << t.stderr_bytes();
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(TimeboxScreenTest, ResizeKeepsTheValuesAndTheFocus) {
    Terminal t;
    t.run_kestro(timebox_args({}, seven_o_five));
    ASSERT_TRUE(t.wait_for_text("Wake me at")) << t.dump();
    send(t, {Key::BackTab, Key::BackTab, Key::BackTab, Key::Down});
    // The resize must come after the step from 7 to 8 has been handled, so that a changed value is
    // carried over and not just the argument.
    ASSERT_TRUE(t.wait_for_text("|08|")) << t.dump();
    t.resize(30, 100);
    // The box is centred again on the larger screen: row 9, column 34.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        // The values are on the fifth row of the box, 9 + 4 = 13, with 34 blanks to the left of
        // the border.
        return s.row(13) == std::string(34, ' ') + "|      |08|:|05|:|09|        |";
    })) << t.dump();
    // Down goes out with no Back-Tab before it. Had the focus gone back to OK, Down would do
    // nothing and the result would be 08:05:09 instead of 09:05:09.
    send(t, {Key::Down, Key::Enter});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "09:05:09");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(TimeboxScreenTest, TraceListsTheArguments) {
    Terminal t;
    const std::string trace = t.home() + "/trace";
    t.run_kestro(timebox_args({"--trace", trace}, seven_o_five));
    ASSERT_TRUE(t.wait_for_text("Wake me at")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // Read only after the program has exited, when it can write no more to the trace.
    const std::string log = read_file(trace);
    // The lines must follow each other exactly like this, but other trace output may stand before
    // or after them. They show the arguments as given: height 3 rather than the ten rows drawn,
    // numbers without leading zeros, and <NULL> because no --title was passed.
    EXPECT_NE(log.find("# timebox args:\n"
                       "#         title = <NULL>\n"
                       "#       message = Wake me at\n"
                       "#        height = 3\n"
                       "#         width = 30\n"
                       "#          hour = 7\n"
                       "#        minute = 5\n"
                       "#        second = 9\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(t.mode_faults(), "");
}

} // namespace
