// The pause box as a script uses it: a count-down of whole seconds with a shrinking bar, the
// buttons and clicks that end it early, a terminal that changes size, and --timeout that has no
// say while it runs.
#include "harness/harness.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen_helpers.h"

using harness::ExitStatus;
using harness::Key;
using harness::Terminal;

namespace {

// "Wait a bit" for 3 seconds, sized from the text: 8 x 20 at row 7, column 29, its bar's 12
// cells on row 10 from column 33.
const std::vector<std::string> wait_args = {"--title", "Pause", "--pause", "Wait a bit",
                                            "0",       "0",     "3"};
constexpr int BAR_ROW = 10;
constexpr int BAR_COLUMN = 33;
constexpr int BAR_CELLS = 12;

// Index 0 of the result is screen row 7, so the bar's row 10 is index 3. The place is fixed for
// the "Wait a bit" box on the first screen size; after a resize the box stands elsewhere and must
// be read with area() directly.
std::vector<std::string> pause_box(const Terminal& t) {
    return area(t, {7, 29}, 8, 20);
}

// The seconds must come padded to three characters, such as "  3": 8 characters before them and 9
// after make the 20 columns that pause_box() reads. A shorter string gives a row that can't match.
std::vector<std::string> picture(const std::string& seconds) {
    // clang-format off
    return {
        "+-----Pause--------+",
        "| Wait a bit       |",
        "|  +------------+  |",
        "|  |    " + seconds + "     |  |",
        "|  +------------+  |",
        "+------------------+",
        "|<  OK  > <Cancel> |",
        "+------------------+",
    };
    // clang-format on
}

// A filled cell is one drawn in reverse, whatever character stands in it, so cells under the
// number count too. With 2 seconds left the fill is 8 cells, from column 33 to 40, and it runs
// over the digit at column 39.
int filled_cells(const Terminal& t) {
    int filled = 0;
    for (int c = BAR_COLUMN; c < BAR_COLUMN + BAR_CELLS; ++c)
        if (t.cell(BAR_ROW, c).reverse) ++filled;
    return filled;
}

// Compares the bar's row alone, so it serves as a condition for wait_for() before the rest of the
// box is checked. The row holds the frames as well, so it matches only with the box in its
// expected place.
bool shows_seconds(const Terminal& t, const std::string& seconds) {
    return pause_box(t)[3] == picture(seconds)[3];
}

TEST(PauseScreenTest, CountsDownEverySecondWithAShrinkingBarAndEndsWithOk) {
    Terminal t;
    // Taken before the program starts, so that the span measured below holds the full count-down
    // and can't come out too short.
    const auto start = std::chrono::steady_clock::now();
    t.run_kestro(wait_args);
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return shows_seconds(s, "  3"); })) << t.dump();
    EXPECT_EQ(pause_box(t), picture("  3")) << t.dump();
    EXPECT_EQ(filled_cells(t), BAR_CELLS) << t.dump();
    // Row 8, column 31 is the "W" of the text: the box's frame is at column 29 and a blank at
    // column 30.
    EXPECT_TRUE(colours_are(t.cell(8, 31), black, white)) << "text in kestro_color";
    // Seconds left x 12 cells / 3 seconds.
    const std::pair<const char*, int> seconds[] = {{"  2", 8}, {"  1", 4}, {"  0", 0}};
    // The numbers are waited for in the order of the count-down, and the fill is read once its
    // number shows. For 2 seconds left that is 2 x 12 / 3 = 8 cells.
    for (const auto& [shown, filled] : seconds) {
        ASSERT_TRUE(t.wait_for([&](const Terminal& s) { return shows_seconds(s, shown); }))
            << t.dump();
        EXPECT_EQ(filled_cells(t), filled) << shown << "\n" << t.dump();
    }
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // 3, 2, 1 and 0, a second each: about four seconds, however slowly the keys are read.
    const auto took = std::chrono::steady_clock::now() - start;
    // Just a lower bound, 100 ms under the four seconds, so a slow machine doesn't fail this check
    // while a count-down that skips the second at 0 does.
    EXPECT_GE(took, std::chrono::milliseconds(3900));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

struct EndCase {
    const char* name;
    // Sent in this order. An entry is either a key or typed text, which is why the space is
    // written as a std::string in the table.
    std::vector<Input> keys;
    int status;
};

// The focus starts on OK, as Enter alone gives 0. There are two buttons, so one Tab reaches Cancel
// and gives 1, and a second Tab comes round to OK and gives 0 again.
const EndCase end_cases[] = {
    {"Escape", {Key::Esc}, 255},
    {"Enter on OK", {Key::Enter}, 0},
    {"Enter on Cancel", {Key::Tab, Key::Enter}, 1},
    {"space on Cancel", {Key::Right, std::string(" ")}, 1},
    {"back to OK", {Key::Right, Key::Left, Key::Enter}, 0},
    {"round the row", {Key::Tab, Key::Tab, Key::Enter}, 0},
};

// GoogleTest finds this by the argument's namespace and uses it to print the parameter; without it
// a failure would show the struct as raw bytes.
void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class PauseEndTest : public testing::TestWithParam<EndCase> {};

TEST_P(PauseEndTest, AKeyEndsTheCountDownAtOnce) {
    const EndCase& c = GetParam();
    Terminal t;
    t.run_kestro({"--pause", "Wait", "10", "40", "30"}, quick_escape());
    ASSERT_TRUE(t.wait_for_text(" 30 ")) << t.dump();
    send(t, c.keys);
    // The count-down was started with 30 seconds and the wait allows 3, so an exit in time comes
    // from the keys and not from the count running out. That matters for the cases expecting 0,
    // which is also the status of a finished count-down.
    EXPECT_EQ(t.wait_exit(std::chrono::milliseconds(3000)), ExitStatus::exited(c.status));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, PauseEndTest, testing::ValuesIn(end_cases), case_name<EndCase>);

TEST(PauseScreenTest, LettersDoNothingNotEvenAButtonsHotKey) {
    Terminal t;
    t.run_kestro({"--pause", "Wait", "10", "40", "30"}, quick_escape());
    ASSERT_TRUE(t.wait_for_text(" 30 ")) << t.dump();
    // Both cases of the first letters of Cancel and OK, then a letter that belongs to neither
    // button.
    t.type("cCoOx");
    // Seeing the next second shows that the count went on after the letters were sent, which a
    // check of running() straight after typing could not show.
    ASSERT_TRUE(t.wait_for_text(" 29 ")) << t.dump();
    EXPECT_TRUE(t.running());
    t.send_key(Key::Esc);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(PauseScreenTest, ClicksOnTheButtonRowEndTheBox) {
    // A 10 x 40 box sits at row 6, column 19: buttons on row 14, the the middle region from
    // column 35.
    const std::pair<int, int> clicks[] = {{43, 1}, {28, 0}, {35, 0}};
    // A click ends the program, so each column gets a terminal of its own. Column 43 answers as
    // Cancel with 1; columns 28 and 35 both answer as OK with 0.
    for (const auto& [column, status] : clicks) {
        Terminal t;
        t.run_kestro({"--pause", "Wait", "10", "40", "30"});
        ASSERT_TRUE(t.wait_for_text(" 30 ")) << t.dump();
        ASSERT_TRUE(t.click(14, column)) << t.dump();
        EXPECT_EQ(t.wait_exit(std::chrono::milliseconds(3000)), ExitStatus::exited(status))
            << "column " << column << "\n"
            << t.dump();
        EXPECT_EQ(t.mode_faults(), "");
    }
}

TEST(PauseScreenTest, NoSecondsWaitOneSecondShowingZero) {
    for (const char* seconds : {"0", "-5"}) {
        Terminal t;
        t.run_kestro({"--pause", "Wait a bit", "0", "0", seconds});
        ASSERT_TRUE(t.wait_for_text("Wait a bit")) << t.dump();
        // A negative number of seconds is shown as 0 too, not as -5. The pattern takes in both
        // sides of the 12-cell bar, so a stray sign or digit in it would fail.
        EXPECT_TRUE(t.contains("|      0     |")) << seconds << "\n" << t.dump();
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << seconds;
        EXPECT_EQ(t.mode_faults(), "");
    }
}

TEST(PauseScreenTest, TimeoutHasNoSayWhileTheCountDownRuns) {
    Terminal t;
    const auto start = std::chrono::steady_clock::now();
    t.run_kestro({"--timeout", "1", "--pause", "Wait a bit", "0", "0", "2"});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // The count-down shows 2, 1 and 0 for a second each, about three seconds in all. Had --timeout
    // 1 applied, the box would have gone after about one second, well under this bound.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(PauseScreenTest, AResizeKeepsTheCountDownGoing) {
    Terminal t;
    t.run_kestro({"--pause", "Wait a bit", "0", "0", "3"});
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return shows_seconds(s, "  3"); })) << t.dump();
    t.resize(30, 100);
    // Centred again: row (30 - 1 - 8) / 2, column (100 - 1 - 20) / 2.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        // The box's top goes to (30 - 1 - 8) / 2 = 10 and its left side to (100 - 1 - 20) / 2 =
        // 39, so the text is on row 11. Finding it there shows that the box was drawn anew.
        return area(s, {11, 39}, 1, 20)[0] == "| Wait a bit       |";
    })) << t.dump();
    // Waits for 1 and not 2, since the count may pass 2 while the resize is handled. Reaching 1
    // and then status 0 shows that the count-down neither stopped nor ended early.
    ASSERT_TRUE(t.wait_for_text("|      1     |")) << t.dump();
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

} // namespace
