// The gauge as an installer script drives it: percentages and "XXX" blocks of text piped into
// standard input, the bar they fill, keys that change nothing, a terminal that changes size, and
// the end of the input that ends the box with status 0.
#include "harness/harness.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen_helpers.h"

using harness::ExitStatus;
using harness::Key;
using harness::RunOptions;
using harness::Terminal;

namespace {

RunOptions piped() {
    RunOptions options;
    options.stdin_pipe = true;
    options.env = {{"ESCDELAY", "25"}};
    return options;
}

// A 10 x 40 gauge on 24 x 80 sits at row 6, column 19: its inner frame covers rows 12 to 14 from
// column 22, and the bar's 32 cells run on row 13 from column 23, the percentage at column 37.
constexpr int BAR_ROW = 13;
constexpr int BAR_COLUMN = 23;
constexpr int BAR_CELLS = 32;

std::vector<std::string> gauge_box(const Terminal& t) {
    return area(t, {6, 19}, 10, 40);
}

int filled_cells(const Terminal& t) {
    int filled = 0;
    for (int c = BAR_COLUMN; c < BAR_COLUMN + BAR_CELLS; ++c)
        if (t.cell(BAR_ROW, c).reverse) ++filled;
    return filled;
}

// "| " + text, padded to the 40 columns of the box.
std::string text_row(const std::string& text) {
    std::string row = "| " + text;
    row.resize(39, ' ');
    return row + "|";
}

std::string bar_row(const std::string& percent) {
    std::string bar(BAR_CELLS, ' ');
    bar.replace(14, percent.size(), percent);
    return "|  |" + bar + "|  |";
}

std::vector<std::string> picture(const std::string& title_row, const std::string& prompt,
                                 const std::string& percent) {
    // clang-format off
    return {
        title_row,
        text_row(prompt),
        text_row(""),
        text_row(""),
        text_row(""),
        text_row(""),
        "|  +--------------------------------+  |",
        bar_row(percent),
        "|  +--------------------------------+  |",
        "+--------------------------------------+",
    };
    // clang-format on
}

const std::string plain_top = "+--------------------------------------+";

TEST(GaugeScreenTest, TheBoxFillsItsBarAndEndsWithTheInput) {
    Terminal t;
    t.run_kestro({"--title", "Setup", "--gauge", "Copying files", "10", "40", "50"}, piped());
    ASSERT_TRUE(t.wait_for_text("50%")) << t.dump();
    EXPECT_EQ(gauge_box(t),
              picture("+---------------Setup------------------+", "Copying files", " 50%"))
        << t.dump();
    // 32 x 50 / 100: the first half of the bar, its digits included, is inverted.
    EXPECT_EQ(filled_cells(t), 16) << t.dump();
    EXPECT_TRUE(t.cell(BAR_ROW, BAR_COLUMN + 15).reverse) << t.dump();
    EXPECT_FALSE(t.cell(BAR_ROW, BAR_COLUMN + 16).reverse) << t.dump();
    EXPECT_TRUE(colours_are(t.cell(BAR_ROW, BAR_COLUMN + 20), blue, white)) << "gauge_color";
    EXPECT_TRUE(colours_are(t.cell(7, 21), black, white)) << "prompt in kestro_color";

    t.write_stdin("10\n");
    ASSERT_TRUE(t.wait_for_text(" 10%")) << t.dump();
    EXPECT_EQ(filled_cells(t), 3) << t.dump();
    t.write_stdin("100\n");
    ASSERT_TRUE(t.wait_for_text("100%")) << t.dump();
    EXPECT_EQ(filled_cells(t), BAR_CELLS) << t.dump();
    t.close_stdin();
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.stdout_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

// What the script writes, and what the box shows once it has read all of it. Every input ends
// with something that shows on the screen, so that the test knows when it has all been read.
struct ProtocolCase {
    const char* name;
    std::string input;
    std::string prompt_row; // the box's first text row
    std::string percent;    // as the bar row shows it
    int filled;
};

const ProtocolCase protocol_cases[] = {
    {"lines of numbers", "10\n20\n30\n", "Start", " 30%", 9},
    {"a block with a number and a text", "XXX\n40\nnew text\nXXX\n", "new text", " 40%", 12},
    {"a block with only a text keeps the percentage", "XXX\nonly text\nXXX\n", "only text", "  5%",
     1},
    {"a block's first line is never its end", "XXX\nXXX\nsecond\nXXX\n", "XXX", "  5%", 1},
    {"a blank line is the number 0", "50\n\nXXX\nseen\nXXX\n", "seen", "  0%", 0},
    {"a line of letters is ignored", "50\nabc\nXXX\nseen\nXXX\n", "seen", " 50%", 16},
    {"a negative number is ignored", "50\n-20\nXXX\nseen\nXXX\n", "seen", " 50%", 16},
    {"a percent sign after the digits is no number", "50\n60%\nXXX\nseen\nXXX\n", "seen", " 50%",
     16},
    {"blanks around a number", "  70  \nXXX\nseen\nXXX\n", "seen", " 70%", 22},
    {"above 100 is shown as given and fills the bar only", "250\nXXX\nseen\nXXX\n", "seen", "250%",
     BAR_CELLS},
    {"a huge number fills the bar only", "99999999999\nXXX\nseen\nXXX\n", "seen", "2147483647%",
     BAR_CELLS},
    {"the lines of a block are joined as they come", "XXX\nfirst \nsecond\nXXX\n", "first", "  5%",
     1},
};

void PrintTo(const ProtocolCase& c, std::ostream* out) {
    *out << c.name;
}

class GaugeProtocolTest : public testing::TestWithParam<ProtocolCase> {};

TEST_P(GaugeProtocolTest, TheBoxShowsWhatTheScriptWrote) {
    const ProtocolCase& c = GetParam();
    Terminal t;
    t.run_kestro({"--gauge", "Start", "10", "40", "5"}, piped());
    ASSERT_TRUE(t.wait_for_text("Start")) << t.dump();
    t.write_stdin(c.input);
    ASSERT_TRUE(t.wait_for([&](const Terminal& s) {
        return gauge_box(s)[1] == text_row(c.prompt_row) && s.contains(c.percent);
    })) << t.dump();
    EXPECT_EQ(gauge_box(t)[7], bar_row(c.percent)) << "the frame stays whole\n" << t.dump();
    EXPECT_EQ(filled_cells(t), c.filled) << t.dump();
    t.close_stdin();
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

INSTANTIATE_TEST_SUITE_P(Input, GaugeProtocolTest, testing::ValuesIn(protocol_cases),
                         case_name<ProtocolCase>);

TEST(GaugeScreenTest, ABlockWithSeveralLinesShowsThemOnTheirOwnRows) {
    Terminal t;
    t.run_kestro({"--gauge", "Start", "10", "40"}, piped());
    ASSERT_TRUE(t.wait_for_text("0%")) << t.dump();
    t.write_stdin("XXX\n25\nfirst line\nsecond line\nXXX\n");
    ASSERT_TRUE(t.wait_for_text("second line")) << t.dump();
    EXPECT_EQ(gauge_box(t)[1], text_row("first line")) << t.dump();
    EXPECT_EQ(gauge_box(t)[2], text_row("second line")) << t.dump();
    EXPECT_EQ(gauge_box(t)[7], bar_row(" 25%")) << t.dump();
    t.close_stdin();
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

// The block keeps the lines that fitted in its 1,022 characters when each was read: a line that
// would pass them is dropped, a shorter one after it still comes in.
TEST(GaugeScreenTest, ABlockOverItsLimitKeepsTheLinesThatFitted) {
    Terminal t;
    t.run_kestro({"--gauge", "Start", "22", "76"}, piped());
    ASSERT_TRUE(t.wait_for_text("Start")) << t.dump();
    const std::string a(400, 'a');
    const std::string b(700, 'b');
    const std::string c(300, 'c');
    t.write_stdin("XXX\n" + a + "\n" + b + "\n" + c + "\ntail\nXXX\n");
    ASSERT_TRUE(t.wait_for_text("tail")) << t.dump();
    EXPECT_TRUE(t.contains("aaaa")) << t.dump();
    EXPECT_TRUE(t.contains("cccc")) << t.dump();
    EXPECT_FALSE(t.contains("bbbb")) << t.dump();
    t.close_stdin();
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

// A line too long for one read comes in parts of whole characters: a part never ends with the
// first byte of a character whose other bytes begin the next one.
TEST(GaugeScreenTest, ALongLineIsCutBetweenCharacters) {
    RunOptions options = piped();
    options.env.push_back({"LC_ALL", "C.UTF-8"});
    Terminal t;
    t.run_kestro({"--gauge", "Start", "22", "76"}, options);
    ASSERT_TRUE(t.wait_for_text("Start")) << t.dump();
    // 1,022 letters and two characters of two bytes each: the first part ends before them.
    t.write_stdin("XXX\n" + std::string(1022, 'b') + "\xc3\xa9\xc3\xa9\nXXX\n");
    ASSERT_TRUE(t.wait_for_text("bbbb")) << t.dump();
    EXPECT_FALSE(t.contains("M-")) << "no character drawn from a lone byte\n" << t.dump();
    // 1,022 letters in rows of 72: the last row holds the last 14, and nothing after them.
    EXPECT_EQ(t.row(15), " | " + std::string(14, 'b') + std::string(58, ' ') + " |") << t.dump();
    t.close_stdin();
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(GaugeScreenTest, InputEndingInsideABlockShowsItsLinesAndEnds) {
    Terminal t;
    const std::string trace = t.home() + "/trace";
    t.run_kestro({"--trace", trace, "--gauge", "Start", "10", "40"}, piped());
    ASSERT_TRUE(t.wait_for_text("Start")) << t.dump();
    t.write_stdin("XXX\n70\nhalf a block\n");
    t.close_stdin();
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // The last picture stays on the terminal.
    EXPECT_EQ(gauge_box(t), picture(plain_top, "half a block", " 70%")) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
    const std::string log = read_file(trace);
    EXPECT_NE(log.find("# gauge args:\n"), std::string::npos) << log;
    EXPECT_NE(log.find("read_data:XXX\nread_data:70\nread_data:half a block\n"), std::string::npos)
        << log;
}

TEST(GaugeScreenTest, KeysChangeNothingOnlyTheEndOfInputEndsTheBox) {
    Terminal t;
    t.run_kestro({"--gauge", "Working", "10", "40", "20"}, piped());
    ASSERT_TRUE(t.wait_for_text("20%")) << t.dump();
    send(t, {Key::Esc, Key::Enter, std::string("q "), Key::Tab, Key::Down, Ctrl{'d'}});
    t.write_stdin("60\n");
    ASSERT_TRUE(t.wait_for_text("60%")) << t.dump();
    EXPECT_TRUE(t.running());
    EXPECT_EQ(gauge_box(t), picture(plain_top, "Working", " 60%")) << t.dump();
    t.close_stdin();
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(GaugeScreenTest, AResizeBringsBackTheCommandLineTextAndKeepsThePercentage) {
    Terminal t;
    t.run_kestro({"--gauge", "From the command line", "10", "40"}, piped());
    ASSERT_TRUE(t.wait_for_text("From the command line")) << t.dump();
    t.write_stdin("XXX\n45\nfrom a block\nXXX\n");
    ASSERT_TRUE(t.wait_for_text("from a block")) << t.dump();
    // The script stays quiet: the box answers the resize by itself.
    t.resize(30, 100);
    ASSERT_TRUE(t.wait_for_text("From the command line")) << t.dump();
    // Centred again: row (30 - 1 - 10) / 2, column (100 - 1 - 40) / 2.
    EXPECT_EQ(area(t, {9, 29}, 10, 40), picture(plain_top, "From the command line", " 45%"))
        << t.dump();
    EXPECT_FALSE(t.contains("from a block")) << t.dump();
    t.write_stdin("55\n");
    ASSERT_TRUE(t.wait_for_text("55%")) << t.dump();
    t.close_stdin();
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

// A script that writes faster than one line per poll must not wait for its own bar: a burst is
// read at once and the screen shows its last value.
TEST(GaugeScreenTest, ABurstOfLinesIsReadAtOnceAndItsLastValueShown) {
    Terminal t;
    t.run_kestro({"--gauge", "Start", "10", "40"}, piped());
    ASSERT_TRUE(t.wait_for_text("Start")) << t.dump();
    std::string burst;
    for (int k = 0; k < 3000; ++k)
        burst += std::to_string(k % 100) + "\n";
    t.write_stdin(burst + "77\nXXX\nall read\nXXX\n");
    ASSERT_TRUE(t.wait_for_text("all read", std::chrono::milliseconds(3000))) << t.dump();
    EXPECT_EQ(gauge_box(t)[7], bar_row(" 77%")) << t.dump();
    t.close_stdin();
    EXPECT_EQ(t.wait_exit(std::chrono::milliseconds(3000)), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(GaugeScreenTest, AnEmptyInputEndsTheBoxAtOnce) {
    for (const char* option : {"--gauge", "--guage"}) {
        Terminal t;
        t.run_kestro({option, "Nothing to do", "10", "40", "30"}, piped());
        t.close_stdin();
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << option;
        EXPECT_EQ(t.stderr_bytes(), "") << option;
        EXPECT_EQ(t.mode_faults(), "") << option;
    }
}

// The first gauge reads the input to its end; a second one in the chain has nothing to wait for.
TEST(GaugeScreenTest, AGaugeAfterTheInputEndedEndsAtOnce) {
    Terminal t;
    t.run_kestro({"--gauge", "First", "10", "40", "--and-widget", "--gauge", "Second", "10", "40"},
                 piped());
    ASSERT_TRUE(t.wait_for_text("First")) << t.dump();
    t.write_stdin("100\n");
    t.close_stdin();
    EXPECT_EQ(t.wait_exit(std::chrono::milliseconds(3000)), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

struct StartCase {
    const char* name;
    std::string percent;
    std::string shown;
    int filled;
};

const StartCase start_cases[] = {
    {"none given", "", "  0%", 0},
    {"a negative one fills nothing", "-5", " -5%", 0},
    {"above 100 fills the bar only", "150", "150%", BAR_CELLS},
    {"one cell needs 100 over the bar width", "4", "  4%", 1},
    {"less than one cell fills none", "3", "  3%", 0},
};

void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

class GaugeStartTest : public testing::TestWithParam<StartCase> {};

TEST_P(GaugeStartTest, TheCommandLinePercentageIsShownUntilTheFirstLine) {
    const StartCase& c = GetParam();
    Terminal t;
    std::vector<std::string> args = {"--gauge", "Start", "10", "40"};
    if (!c.percent.empty()) args.push_back(c.percent);
    t.run_kestro(args, piped());
    ASSERT_TRUE(t.wait_for_text(c.shown)) << t.dump();
    EXPECT_EQ(gauge_box(t), picture(plain_top, "Start", c.shown)) << t.dump();
    EXPECT_EQ(filled_cells(t), c.filled) << t.dump();
    t.close_stdin();
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

INSTANTIATE_TEST_SUITE_P(Start, GaugeStartTest, testing::ValuesIn(start_cases),
                         case_name<StartCase>);

TEST(GaugeScreenTest, AnAutoSizedBoxFitsItsPromptAndTheBar) {
    Terminal t;
    t.run_kestro({"--gauge", "Please wait", "0", "0", "25"}, piped());
    ASSERT_TRUE(t.wait_for_text("25%")) << t.dump();
    // Four rows beyond the text: 7 x 20 at row 8, column 29.
    // clang-format off
    const std::vector<std::string> box = {
        "+------------------+",
        "| Please wait      |",
        "|                  |",
        "|  +------------+  |",
        "|  |     25%    |  |",
        "|  +------------+  |",
        "+------------------+",
    };
    // clang-format on
    EXPECT_EQ(area(t, {8, 29}, 7, 20), box) << t.dump();
    t.close_stdin();
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

} // namespace
