/*
 * Pins down how text is tidied, wrapped, measured and drawn, and how boxes are sized from it. The
 * first fixture runs without curses: tests set the global kestro_vars and kestro_state, call a
 * layout function with a null window, and compare the returned sizes or the text captured in a
 * temporary output file. The second fixture draws into a small curses window and reads characters
 * and attributes back from its cells. Both fixtures reset kestro_vars before each test, since the
 * functions take their options from these globals and not from arguments.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/cli_test_support.h"
#include "cli/kestro.h"
#include "interact/keys.h"
#include "screen/memory_screen_test.h"

namespace {

// Pure layout on a 24x80 screen that curses never started: sizes come from the fallbacks.
class LayoutTest : public testing::Test {
  protected:
    // The expected numbers below rest on these values: with the shadow taking 1 row and 2 columns
    // of a 24x80 screen, the largest box is 23x78.
    void SetUp() override {
        kestro_vars = kestro_vars_t{};
        kestro_state.screen_height = 24;
        kestro_state.screen_width = 80;
        kestro_state.use_shadow = true;
        kestro_state.aspect = 9;
        kestro_state.tab_len = 8;
        kestro_state.print_text_only = false;
        kestro_state.trace_output = nullptr;
        // A new temporary file for each test keeps one test's printed text out of the next one's
        // comparison; TearDown closes it, so tests must leave it open.
        kestro_state.output = tmpfile();
    }
    void TearDown() override {
        fclose(kestro_state.output);
        for (const std::string& path : temp_files)
            unlink(path.c_str());
    }

    std::string output() { return stream_text(kestro_state.output); }

    // Creates a file with exactly these bytes and records its path, so that TearDown deletes it
    // even when an expectation in the test fails.
    std::string file_with(const std::string& contents) {
        // mkstemp writes the generated name over the X characters, so the template has to be a
        // writable array and not a pointer to a literal.
        char path[] = "/tmp/kestro-layout-XXXXXX";
        int fd = mkstemp(path);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, contents.data(), contents.size()),
                  static_cast<ssize_t>(contents.size()));
        close(fd);
        temp_files.emplace_back(path);
        return path;
    }

    saved_settings saved;
    no_curses_size no_curses;
    std::vector<std::string> temp_files;
};

// Height comes first, as in the calls under test. The equality and the stream operator let one
// EXPECT_EQ compare both numbers and print them readably on failure.
struct Size {
    int height;
    int width;
    bool operator==(const Size&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Size& s) {
    return os << "(" << s.height << ", " << s.width << ")";
}

// Turns the in-out parameters of kst_auto_size into a return value. On input 0 asks for an
// automatic size, -1 for the largest, and a positive number is a given size. The call also leaves
// the measured text size in kestro_state, which some tests read afterwards.
Size auto_size(const char* title, const char* prompt, int height, int width, int extra = 0,
               int min_width = 0) {
    kst_auto_size(title, prompt, &height, &width, extra, min_width);
    return {height, width};
}

// The null window makes this a measurement without drawing. The width is the column where the
// widest line ends, counted from a left margin of 2, so "abc" measures 5 and no text at all
// measures 2.
Size measure(const char* text, int rows, int cols) {
    Size result{};
    kst_layout_text(nullptr, text, rows, cols, &result.height, &result.width);
    return result;
}

std::string repeated(const char* word, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += word;
    return text;
}

TEST_F(LayoutTest, TidyingFollowsTheOptions) {
    // The flags default to false, so a row spells out only the flags up to the last one it sets.
    // Without a literal \n in the input, runs of blanks collapse; with one, runs are kept and a
    // real newline turns into a blank unless cr_wrap is set.
    struct Case {
        const char* input;
        const char* expected;
        bool no_collapse = false;
        bool trim = false;
        bool no_nl_expand = false;
        bool cr_wrap = false;
    } cases[] = {
        // plain mode
        {"two  blanks", "two blanks"},
        {"two  blanks", "two  blanks", true},
        {"  runs   of  blanks  ", " runs of blanks "},
        {"  runs   of  blanks  ", "runs of blanks ", false, true},
        {"tab\t\tgap", "tab gap"},
        {"tab\tkept", "tab\tkept", true},
        {"a \t b", "a b", false, true},
        {"line\nnext", "line\nnext"},
        {"line\n  next", "line next", false, true},
        {"line\nnext", "line\nnext", false, true, false, true},
        // literal \n
        {"one\\ntwo", "one\ntwo"},
        {"one\\ntwo", "one\\ntwo", false, false, true},
        {"one\\n  \ntwo", "one\ntwo"},
        {"one\\n  x", "one\n  x"},
        {"a\\nreal\nnewline", "a\nreal newline"},
        {"a\\nreal\nnewline", "a\nreal\nnewline", false, false, false, true},
        {"a\\nwide  \nbreak", "a\nwide  break"},
        {"a\\nnarrow \nbreak", "a\nnarrow  break"},
        {"keep  runs\\n", "keep  runs\n"},
        {"tab\there\\n", "tab here\n"},
        {"tab\there\\n", "tab\there\n", true},
        {"", ""},
    };
    for (const Case& c : cases) {
        // All four options are assigned for every case, so nothing carries over from the row
        // before.
        kestro_vars.no_collapse = c.no_collapse;
        kestro_vars.trim = c.trim;
        kestro_vars.no_nl_expand = c.no_nl_expand;
        kestro_vars.cr_wrap = c.cr_wrap;
        std::string text = c.input;
        kst_tidy_text(text.data());
        // The text is tidied in place and may get shorter while the std::string keeps its old
        // size. Going through c_str() compares up to the new terminator and ignores the leftover
        // tail.
        EXPECT_EQ(std::string(text.c_str()), c.expected) << "input: " << c.input;
    }
}

// Each tab is replaced by a single blank, not expanded to a tab stop, so the length stays the same
// and the string can be compared directly.
TEST_F(LayoutTest, TabsBecomeBlanksOnlyWithTabCorrect) {
    std::string text = "a\tb";
    kst_tabs_to_blanks(text.data());
    EXPECT_EQ(text, "a\tb");
    kestro_vars.tab_correct = true;
    kst_tabs_to_blanks(text.data());
    EXPECT_EQ(text, "a b");
}

TEST_F(LayoutTest, EscapesTakeNoColumnsWithColors) {
    // An escape is three characters and takes no column when colours are on; with colours off
    // "\Z1abc" counts all 6. An escape cut short by the end of the text counts as plain
    // characters, so "abc\Z" is 5. A control character counts as two columns, as in ^A.
    struct Case {
        const char* text;
        bool colors;
        int width;
    } cases[] = {
        {"\\Z1abc", true, 3}, {"\\Z1abc", false, 6}, {"ab\\Zbc\\Zn", true, 3},
        {"abc\\Z", true, 5},  {"abc\\", true, 4},    {"", true, 0},
        {"\t", false, 8},     {"a\x01", false, 3},   {"\\Z1\\Z2", true, 0},
    };
    for (const Case& c : cases) {
        kestro_vars.colors = c.colors;
        EXPECT_EQ(kst_escaped_width(c.text), c.width) << c.text;
    }
}

TEST_F(LayoutTest, WrappingBreaksAtBlanksAndCutsLongWords) {
    // Lines start at column 2 and may reach up to the limit. With limit 15 there are 13 columns:
    // "hello world f" would split a word, so the line goes back to the blank and ends at 2 + 11 =
    // 13. A word with no blank to go back to is cut: limit 6 leaves 4 columns, hence "abcd" and
    // the rest "efghij". Blanks at the break belong to neither line.
    struct Case {
        const char* text;
        int limit;
        int end_col;
        const char* rest;
    } cases[] = {
        {"hello world foo", 15, 13, "foo"},
        {"hello world foo", 13, 13, "foo"},
        {"abcdefghij", 6, 6, "efghij"},
        {"abc   ", 20, 5, ""},
        {"abc   \ndef", 20, 5, "def"},
        {"   lead", 20, 9, ""},
        {"", 20, 2, ""},
        {"x", 2, 2, ""}, // no room at all: the character is dropped, the line moves on
    };
    for (const Case& c : cases) {
        chtype attr = 0;
        // Starts at a value no case expects, so a call that fails to store the end column is
        // noticed.
        int end = -1;
        const char* rest = kst_wrap_one_line(nullptr, &attr, c.text, 2, c.limit, &end);
        EXPECT_EQ(end, c.end_col) << c.text;
        EXPECT_STREQ(rest, c.rest) << c.text;
    }
}

TEST_F(LayoutTest, WrappingGivesEscapesTheirColumnsBack) {
    kestro_vars.colors = true;
    chtype attr = 0;
    int end = -1;
    // The limit leaves 4 visible columns. The escape must not use any of them: "ab c" fills them,
    // "cd" does not fit whole, and the line ends after "ab" at 2 + 2 = 4.
    const char* rest = kst_wrap_one_line(nullptr, &attr, "\\Zbab cd", 2, 6, &end);
    EXPECT_EQ(end, 4);
    EXPECT_STREQ(rest, "cd");
}

TEST_F(LayoutTest, EscapesAfterTheBreakDoNotShortenTheLine) {
    kestro_vars.colors = true;
    kestro_state.print_text_only = true;
    chtype attr = 0;
    int end = -1;
    // Six columns are available, so the scan passes both escapes before it finds that "cdefgh"
    // does not fit and returns to the blank. Those escapes now belong to the next line and must
    // not be subtracted from this one, which ends at 2 + 2 = 4.
    const char* rest = kst_wrap_one_line(nullptr, &attr, "ab \\Zb\\Zucdefgh", 2, 8, &end);
    EXPECT_EQ(output(), "ab\n");
    EXPECT_EQ(end, 4);
    EXPECT_STREQ(rest, "\\Zb\\Zucdefgh");
}

TEST_F(LayoutTest, MeasuringCountsRowsAndWidestLine) {
    // The extra parentheses around Size{...} are needed: the preprocessor does not treat braces as
    // grouping and would split the macro argument at the comma.
    EXPECT_EQ(measure("hello world foo", 10, 15), (Size{2, 13}));
    EXPECT_EQ(measure("a b c d", 10, 3), (Size{4, 3}));
    // The same text needs 4 rows, but the count stops at the number of rows offered. Zero or
    // negative limits give the same result as no text, one row ending at the margin.
    EXPECT_EQ(measure("a b c d", 2, 3), (Size{2, 3}));
    EXPECT_EQ(measure("\n\nabc", 10, 20), (Size{3, 5}));
    EXPECT_EQ(measure(nullptr, 10, 20), (Size{1, 2}));
    EXPECT_EQ(measure("text", 0, 20), (Size{1, 2}));
    EXPECT_EQ(measure("text", -5, -5), (Size{1, 2}));
}

// One output line per wrapped line; blank lines give none, tabs go to the next multiple of 8.
TEST_F(LayoutTest, PrintTextOnlyWritesWrappedLines) {
    // Sizes here are those of the box, whose border takes 2 rows and 2 columns. Height 4 therefore
    // prints two lines of "a b c d", and width 5 leaves a limit of 3, room for one character after
    // the margin.
    struct Case {
        const char* text;
        int height;
        int width;
        const char* printed;
    } cases[] = {
        {"hello world foo", 10, 17, "hello world\nfoo\n"},
        {"a\n\n\nb", 10, 20, "a\nb\n"},
        {"a\tb c", 10, 20, "a       b c\n"},
        {"\tlead", 10, 40, "        lead\n"},
        {"a b c d", 4, 5, "a\nb\n"},
        {"", 10, 20, ""},
    };
    kestro_state.print_text_only = true;
    for (const Case& c : cases) {
        // Rewinding alone would leave the end of a longer earlier output behind a shorter new one;
        // truncating to zero makes each case start from an empty file.
        rewind(kestro_state.output);
        ASSERT_EQ(ftruncate(fileno(kestro_state.output), 0), 0);
        kst_draw_text(nullptr, c.text, c.height, c.width);
        EXPECT_EQ(output(), c.printed) << c.text;
    }
}

// Sizing runs the same layout as printing, so it must produce no output of its own, and the print
// option must still be on for the drawing that follows.
TEST_F(LayoutTest, SizingNeverPrints) {
    kestro_state.print_text_only = true;
    int height = 0;
    int width = 0;
    kst_auto_size(nullptr, "some words\nand more", &height, &width, 0, 0);
    EXPECT_EQ(output(), "");
    EXPECT_TRUE(kestro_state.print_text_only);
}

TEST_F(LayoutTest, PrintTextOnlyExpandsTabsAndDropsEscapes) {
    kestro_state.print_text_only = true;
    kestro_vars.colors = true;
    kst_draw_text(nullptr, "a\tb \\Z1red\\Zn ok", 10, 40);
    EXPECT_EQ(output(), "a       b red ok\n");
}

// Called directly, the line writer ends even an empty line with a newline, both for empty text and
// for a limit of 0. Skipping blank lines is visible only through kst_draw_text.
TEST_F(LayoutTest, PrintTextOnlyWritesANewlineForAnEmptyLine) {
    kestro_state.print_text_only = true;
    chtype attr = 0;
    kst_write_escaped(nullptr, "", 10, &attr);
    kst_write_escaped(nullptr, "abc", 0, &attr);
    EXPECT_EQ(output(), "\n\n");
}

TEST_F(LayoutTest, LongPromptFollowsTheAspectRatio) {
    std::string prompt = repeated("abcd ", 60); // 300 columns, no newline
    Size box = auto_size(nullptr, prompt.c_str(), 0, 0);
    // sqrt(300 * 9) = 51: lines of 10 words (49 columns) from column 2.
    EXPECT_EQ(kestro_state.text_width, 51);
    EXPECT_EQ(kestro_state.text_height, 6);
    // Sixty words at ten to a line make 6 rows. The border adds 2 rows, and the width is the
    // text's end column 51 plus 4, which is the 49 visible columns plus 6.
    EXPECT_EQ(box, (Size{6 + 2, 49 + 6}));

    // Drawing into the box just computed has to wrap the prompt the same way the sizing did; the
    // widest printed line is measured to prove it.
    kestro_state.print_text_only = true;
    kst_draw_text(nullptr, prompt.c_str(), box.height, box.width);
    std::string printed = output();
    size_t widest = 0;
    for (size_t start = 0, end; (end = printed.find('\n', start)) != std::string::npos;
         start = end + 1)
        widest = std::max(widest, end - start);
    EXPECT_EQ(static_cast<int>(widest) + 6, box.width);
}

TEST_F(LayoutTest, PromptWithNewlinesSearchesForTheAspect) {
    // Ten words to a line give 4 rows plus one for "x", 5 rows of 51 columns, just over the aspect
    // of 9. Nine to a line would give 6 rows of 46 columns, which is under it.
    std::string prompt = repeated("abcd ", 40) + "\nx";
    Size box = auto_size(nullptr, prompt.c_str(), 0, 0, 2);
    EXPECT_EQ(kestro_state.text_height, 5);
    EXPECT_EQ(kestro_state.text_width, 51);
    EXPECT_EQ(box, (Size{5 + 2 + 2, 51 + 4}));
}

// Each row checks the box and the text size behind it. An automatic box adds 2 rows and 4 columns
// to the text, plus the extra lines: "hello world" wraps to 2 rows ending at column 7, so with 2
// extra lines the box is 6 by 11. A width above 78 is cut to 78 and adds a row, as 5x100 becomes
// 6x78.
TEST_F(LayoutTest, AutoSizeCases) {
    std::string huge = repeated("word ", 2000);
    struct Case {
        const char* name;
        const char* title;
        const char* prompt;
        int height;
        int width;
        int extra;
        int min_width;
        Size box;
        Size text;
    } cases[] = {
        {"whole screen less shadow", nullptr, "hi", -1, -1, 0, 0, {23, 78}, {1, 4}},
        {"from the text", nullptr, "hello world", 0, 0, 2, 0, {6, 11}, {2, 7}},
        {"minimum width", nullptr, "hello world", 0, 0, 0, 30, {3, 34}, {1, 13}},
        {"title wider than text", "A much longer title", "hi", 0, 0, 0, 0, {3, 23}, {1, 19}},
        {"given size kept", nullptr, "hi", 10, 40, 0, 0, {10, 40}, {10, 40}},
        {"height from the text for a given width",
         nullptr,
         "one two three four",
         0,
         11,
         2,
         0,
         {7, 11},
         {3, 11}},
        {"given width below title", "A much longer title", "hi", 10, 10, 0, 0, {10, 10}, {1, 19}},
        {"no prompt is the largest box", nullptr, nullptr, 0, 0, 0, 0, {23, 78}, {1, 2}},
        {"no prompt keeps a given size", nullptr, nullptr, 5, 20, 0, 0, {5, 20}, {1, 2}},
        {"too wide grows a row", nullptr, "hi", 5, 100, 0, 0, {6, 78}, {5, 100}},
        {"too tall is cut", nullptr, huge.c_str(), 0, 0, 2, 0, {23, 78}, {22, 296}},
        {"largest height for a given width", nullptr, "hi", -1, 30, 0, 0, {23, 30}, {-1, 30}},
        {"title wider than a given width",
         "A much longer title",
         "hi",
         0,
         10,
         0,
         0,
         {3, 10},
         {1, 19}},
        {"minimum width only for an automatic width",
         nullptr,
         "hi",
         0,
         20,
         0,
         30,
         {3, 20},
         {1, 20}},
        {"lines keep their own width", nullptr, "short\nlines", 5, 0, 0, 0, {5, 11}, {2, 7}},
        {"title wider than the lines",
         "A much longer title",
         "short\nlines",
         0,
         0,
         0,
         0,
         {4, 23},
         {2, 19}},
        // The word keeps whole: the limit makes room for it after the 2-column margin.
        {"longest word widens the limit",
         nullptr,
         "a supercalifragilistic b",
         0,
         0,
         0,
         0,
         {5, 26},
         {3, 22}},
        {"a lone word is not cut", nullptr, "Working...", 0, 0, 0, 0, {3, 16}, {1, 12}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(auto_size(c.title, c.prompt, c.height, c.width, c.extra, c.min_width), c.box)
            << c.name;
        // These globals hold the result of the latest sizing call, so they must be read before the
        // next case runs.
        EXPECT_EQ((Size{kestro_state.text_height, kestro_state.text_width}), c.text) << c.name;
    }
}

// The largest box is what remains after the start position and the shadow: 24 - 3 - 1 = 20 rows
// and 80 - 10 - 2 = 68 columns. Without a shadow and a start position it is the full screen.
TEST_F(LayoutTest, AutoSizeHonoursBeginAndNoShadow) {
    kestro_vars.begin = true;
    kestro_vars.begin_y = 3;
    kestro_vars.begin_x = 10;
    EXPECT_EQ(auto_size(nullptr, "hi", -1, -1), (Size{20, 68}));
    kestro_vars.begin = false;
    kestro_state.use_shadow = false;
    EXPECT_EQ(auto_size(nullptr, "hi", -1, -1), (Size{24, 80}));
}

TEST_F(LayoutTest, AutoSizeSurvivesDegenerateSettings) {
    // A zero aspect gives no width to aim for, yet the result is still usable: one word to a line,
    // 2 + 2 rows and 7 + 4 columns.
    kestro_state.aspect = 0;
    EXPECT_EQ(auto_size(nullptr, "hello world", 0, 0), (Size{4, 11}));
    // A --begin beyond the screen, or no known screen at all, still yields a box.
    kestro_vars.begin = true;
    kestro_vars.begin_y = 50;
    kestro_vars.begin_x = 200;
    EXPECT_EQ(auto_size(nullptr, "hi", -1, -1), (Size{1, 1}));
    kestro_vars.begin = false;
    kestro_state.screen_height = 0;
    kestro_state.screen_width = 0;
    EXPECT_EQ(auto_size(nullptr, "some prompt\nwith lines", 0, 0), (Size{1, 1}));
}

// Sizes, margins and --print-text-size's numbers can be any int: the arithmetic on them must
// not overflow, and the box still fits the screen.
TEST_F(LayoutTest, AutoSizeSurvivesExtremeNumbers) {
    kestro_vars.colors = true; // escapes widen the wrapping limit
    struct Case {
        const char* name;
        const char* prompt;
        int height;
        int width;
        int extra;
        int min_width;
        int begin; // --begin for both coordinates, 0 for none
        Size box;
    } cases[] = {
        {"huge given size", "hi", INT_MAX, INT_MAX, 0, 0, 0, {23, 78}},
        {"huge extra lines and minimum width", "a\\Zb b", 0, 0, INT_MAX, INT_MAX, 0, {23, 78}},
        {"huge width, automatic height", "a\\Zb b", 0, INT_MAX, 0, 0, 0, {4, 78}},
        {"begin far before the screen", "a\\Zb b", 0, 0, 0, 0, INT_MIN, {3, 9}},
        {"begin far before the screen, largest box", "hi", -1, -1, 0, 0, INT_MIN, {23, 78}},
        {"begin far past the screen", "hi", -1, -1, 0, 0, INT_MAX, {1, 1}},
    };
    for (const Case& c : cases) {
        // Zero in the table means that no start position is given, so the row's zero coordinates
        // are not in effect.
        kestro_vars.begin = c.begin != 0;
        kestro_vars.begin_y = c.begin;
        kestro_vars.begin_x = c.begin;
        EXPECT_EQ(auto_size(nullptr, c.prompt, c.height, c.width, c.extra, c.min_width), c.box)
            << c.name;
    }
    std::string path = file_with("a\n");
    for (int begin : {INT_MIN, INT_MAX}) {
        kestro_vars.begin = true;
        kestro_vars.begin_y = begin;
        kestro_vars.begin_x = begin;
        int height = -1;
        int width = -1;
        // For a start past the screen the file sizing returns the plain difference, here 23 -
        // 2147483647 = -2147483624, which still fits an int, so the expected value can be written
        // as the same subtraction.
        kst_auto_sizefile(nullptr, path.c_str(), &height, &width, 0, 0);
        EXPECT_EQ((Size{height, width}),
                  (begin < 0 ? Size{23, 78} : Size{23 - INT_MAX, 78 - INT_MAX}));
    }
    kestro_state.print_text_only = true;
    kst_draw_text(nullptr, "text", INT_MIN, INT_MIN);
    EXPECT_EQ(output(), "");
}

TEST_F(LayoutTest, AutoSizeWritesTheTrace) {
    kestro_state.trace_output = tmpfile();
    auto_size(nullptr, "hi", 10, 40, 2, 0);
    FILE* f = kestro_state.trace_output;
    // The stream has to be read before it is closed, and the global pointer cleared afterwards, so
    // that nothing writes a trace to a closed file. TearDown closes only the output.
    std::string text = stream_text(f);
    fclose(f);
    kestro_state.trace_output = nullptr;
    EXPECT_EQ(text, "# kst_auto_size(10,40) limits 2,0\n# ...kst_auto_size(10,40) also 10,40\n");
}

// The line count is the number of newlines plus one, so "a\nb\nc\n" counts 4 and the box is 4 + 2
// high. The width is the longest line or the title plus 4. With tab_correct a tab runs to the next
// stop: for tab length 4, "\tx" is 5 columns and the box 9.
TEST_F(LayoutTest, FileSizingCountsLines) {
    struct Case {
        const char* name;
        std::string contents;
        const char* title;
        int height;
        int width;
        bool tab_correct;
        int tab_len;
        Size box;
    } cases[] = {
        {"three lines and a newline count 4", "a\nb\nc\n", nullptr, 0, 0, false, 8, {6, 5}},
        {"no final newline", "a\nb\nc", nullptr, 0, 0, false, 8, {5, 5}},
        {"empty file counts 1", "", nullptr, 0, 0, false, 8, {3, 4}},
        {"title sets the least width", "a\n", "a title of 20 column", 0, 0, false, 8, {4, 24}},
        {"tab is one column", "\tx\n", nullptr, 0, 0, false, 8, {4, 6}},
        {"tab to the stop", "\tx\n", nullptr, 0, 0, true, 4, {4, 9}},
        {"tab length 0 means 8", "\tx\n", nullptr, 0, 0, true, 0, {4, 13}},
        {"long file is cut", repeated("line\n", 100), nullptr, 0, 0, false, 8, {23, 8}},
        {"largest box", "a\n", nullptr, -1, -1, false, 8, {23, 78}},
        {"given size limited", "a\n", nullptr, 100, 200, false, 8, {23, 78}},
        {"given size kept", "a\n", nullptr, 10, 30, false, 8, {10, 30}},
    };
    for (const Case& c : cases) {
        kestro_vars.tab_correct = c.tab_correct;
        kestro_state.tab_len = c.tab_len;
        std::string path = file_with(c.contents);
        int height = c.height;
        int width = c.width;
        kst_auto_sizefile(c.title, path.c_str(), &height, &width, 0, 0);
        EXPECT_EQ((Size{height, width}), c.box) << c.name;
    }
}

TEST_F(LayoutTest, FileSizingUsesExtraLinesAndMinimumWidth) {
    std::string path = file_with("a\nb\n");
    int height = 0;
    int width = 0;
    kst_auto_sizefile(nullptr, path.c_str(), &height, &width, 2, 30);
    // Three counted lines, 2 extra and 2 for the border make 7. The minimum applies here to the
    // whole box, so the width is 30, whereas kst_auto_size adds its 4 columns on top and would
    // give 34.
    EXPECT_EQ((Size{height, width}), (Size{7, 30}));
}

TEST_F(LayoutTest, FileSizingOfAMissingFileEndsTheProgram) {
    int height = 0;
    int width = 0;
    // EXPECT_EXIT runs the call in a child process, so ending the program does not end the test
    // run, and matches the message against the child's error output.
    EXPECT_EXIT(kst_auto_sizefile(nullptr, "/nonexistent/kestro", &height, &width, 0, 0),
                testing::ExitedWithCode(255),
                "kst_auto_sizefile: Cannot open input file /nonexistent/kestro");
}

TEST_F(LayoutTest, SizeReportGoesToTheOutputAndTheTrace) {
    kestro_state.trace_output = tmpfile();
    // With print_size off this call must leave no trace in either stream; the exact comparisons
    // below would show its 7 and 40.
    kst_report_box_size(7, 40);
    kestro_vars.print_size = true;
    kst_report_box_size(8, 41);
    EXPECT_EQ(output(), "Size: 8, 41\n");
    EXPECT_EQ(stream_text(kestro_state.trace_output), "# print size: 8x41\n");
    fclose(kestro_state.trace_output);
    kestro_state.trace_output = nullptr;
}

TEST_F(LayoutTest, SizeCheckRejectsBoxesLargerThanTheScreen) {
    kst_check_box_fits(30, 100); // without --size-err nothing is checked
    kestro_vars.size_err = true;
    // 23x78 plus the shadow fills the screen exactly, so it passes and keeps the shadow.
    kst_check_box_fits(23, 78);
    EXPECT_TRUE(kestro_state.use_shadow);
    EXPECT_EXIT(kst_check_box_fits(30, 100), testing::ExitedWithCode(255),
                "Window too big\\. \\(height, width\\) = \\(30, 100\\)\\. Max allowed \\(24, "
                "80\\)\\.");
}

TEST_F(LayoutTest, SizeCheckDropsTheShadowWhenItCannotFit) {
    kestro_vars.size_err = true;
    // The box itself fits in 24x80 but leaves no row for the shadow and only one of its two
    // columns. Giving up the shadow is preferred to ending the program.
    kst_check_box_fits(24, 79);
    EXPECT_FALSE(kestro_state.use_shadow);
}

// Drawing on an in-memory screen with colours, read back cell by cell.
class DrawTextTest : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here skips the test body but not TearDown, which is why win is
        // initialised to null where it is declared.
        ASSERT_TRUE(screen.started());
        kestro_vars = kestro_vars_t{};
        kestro_state.print_text_only = false;
        // The order matters: use_default_colors needs colours to be started already. It makes -1
        // valid as a colour, which the test that uses up the pairs depends on.
        start_color();
        use_default_colors();
        win = newwin(3, 20, 0, 0);
        ASSERT_NE(win, nullptr);
    }
    // Runs before the members are destroyed, so the window is deleted while its screen still
    // exists.
    void TearDown() override { delwin(win); }

    // Reading a cell leaves the cursor where the code under test put it.
    chtype at(int y, int x) {
        int cy = 0;
        int cx = 0;
        getyx(win, cy, cx);
        chtype ch = mvwinch(win, y, x);
        wmove(win, cy, cx);
        return ch;
    }
    std::string row(int y) {
        std::string text;
        for (int x = 0; x < getmaxx(win); ++x)
            text += static_cast<char>(at(y, x) & A_CHARTEXT);
        // On a blank row find_last_not_of returns npos, and adding 1 wraps to 0, which gives an
        // empty string.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    // The foreground and background of the cell's colour pair (-2 for no pair).
    std::pair<int, int> colours(int y, int x) {
        short pair = static_cast<short>(PAIR_NUMBER(at(y, x)));
        // Pair 0 is reported as -2 because -1 already stands for the terminal's default colour.
        if (pair == 0) return {-2, -2};
        short fg = 0;
        short bg = 0;
        pair_content(pair, &fg, &bg);
        return {fg, bg};
    }

    saved_settings saved;
    memory_screen screen;
    WINDOW* win = nullptr;
};

TEST_F(DrawTextTest, WritingStopsAtTheLimitANewlineOrTheRowEnd) {
    // The limit counts visible columns, so "\Z1ab" with limit 2 still shows both letters. The
    // alphabet stops after the window's 20 columns, with the cursor wrapped to column 0 and the
    // next row untouched. The literal with \x01 is split in two because the b after it would be
    // read as another hex digit.
    struct Case {
        const char* text;
        int limit;
        bool colors;
        const char* row0;
        int cursor_x;
    } cases[] = {
        {"abcdef", 3, false, "abc", 3},
        {"ab\ncd", 10, false, "ab", 2},
        {"a\tbc", 3, false, "a       bc", 10}, // a tab does not count against the limit
        {"", 5, false, "", 0},
        {"abc", 0, false, "", 0},
        {"a\x01"
         "b",
         10, false, "a^Ab", 4},
        {"\\Z1ab", 2, true, "ab", 2},
        {"\\Z1ab", 10, false, "\\Z1ab", 5},
        {"\\Zx\\Zbab", 10, true, "ab", 2}, // an unknown escape is skipped
        {"abc\\Z", 10, true, "abc\\Z", 5},
        {"abcdefghijklmnopqrstuvwxyz", 30, false, "abcdefghijklmnopqrst", 0},
    };
    for (const Case& c : cases) {
        werase(win);
        wmove(win, 0, 0);
        kestro_vars.colors = c.colors;
        chtype attr = 0;
        kst_write_escaped(win, c.text, c.limit, &attr);
        EXPECT_EQ(row(0), c.row0) << c.text;
        EXPECT_EQ(getcurx(win), c.cursor_x) << c.text;
        EXPECT_EQ(row(1), "") << c.text << ": nothing past the row it started on";
    }
}

TEST_F(DrawTextTest, EscapesChangeTheAttributeOnTheWindowBackground) {
    wattrset(win, static_cast<int>(kst_color_pair(COLOR_WHITE, COLOR_BLUE)));
    kestro_vars.colors = true;
    chtype attr = 0;
    // A digit sets the foreground colour, a lower-case letter turns an attribute on and its
    // capital turns it off. Each plain letter samples the state at that point. Near the end a
    // colour and bold are set just so that \Zn has both to cancel before the h.
    kst_write_escaped(win, "\\Z1r\\Zbb\\ZBc\\Zrd\\ZRe\\Zuf\\ZUg\\Z2\\Zb\\Znh", 20, &attr);
    EXPECT_EQ(row(0), "rbcdefgh");
    struct Cell {
        int x;
        std::pair<int, int> colours;
        chtype on;  // attributes the cell has
        chtype off; // attributes it has not
    } cells[] = {
        {0, {COLOR_RED, COLOR_BLUE}, 0, A_BOLD | A_REVERSE | A_UNDERLINE},
        {1, {COLOR_RED, COLOR_BLUE}, A_BOLD, A_REVERSE},
        {2, {COLOR_RED, COLOR_BLUE}, 0, A_BOLD},
        {3, {COLOR_RED, COLOR_BLUE}, A_REVERSE, A_BOLD},
        {4, {COLOR_RED, COLOR_BLUE}, 0, A_REVERSE},
        {5, {COLOR_RED, COLOR_BLUE}, A_UNDERLINE, 0},
        {6, {COLOR_RED, COLOR_BLUE}, 0, A_UNDERLINE},
        // back to normal: the window's own attribute shows
        {7, {COLOR_WHITE, COLOR_BLUE}, 0, A_BOLD | A_REVERSE | A_UNDERLINE},
    };
    for (const Cell& c : cells) {
        EXPECT_EQ(colours(0, c.x), c.colours) << "column " << c.x;
        EXPECT_EQ(at(0, c.x) & c.on, c.on) << "column " << c.x;
        EXPECT_EQ(at(0, c.x) & c.off, 0u) << "column " << c.x;
    }
    EXPECT_EQ(attr, A_NORMAL);
}

// A colour escape whose colour is the background's would hide the text: unless it is bold, it
// is drawn on white (for black) or on black instead.
TEST_F(DrawTextTest, TextInItsBackgroundColourStaysReadable) {
    kestro_vars.colors = true;
    chtype attr = 0;
    kst_write_escaped(win, "\\Z0a", 10, &attr); // the window has no pair: background 0
    // Changing the window attribute affects only later writes, so the "a" already drawn keeps its
    // colours and each letter tests a different background.
    wattrset(win, static_cast<int>(kst_color_pair(COLOR_WHITE, COLOR_BLUE)));
    kst_write_escaped(win, "\\Z4b\\Zbc", 10, &attr);
    EXPECT_EQ(row(0), "abc");
    EXPECT_EQ(colours(0, 0), std::make_pair(COLOR_BLACK, COLOR_WHITE));
    EXPECT_EQ(colours(0, 1), std::make_pair(COLOR_BLUE, COLOR_BLACK));
    EXPECT_EQ(colours(0, 2), std::make_pair(COLOR_BLUE, COLOR_BLUE));
    EXPECT_NE(at(0, 2) & A_BOLD, 0u);
}

TEST_F(DrawTextTest, TheAttributeCarriesOverToTheNextLine) {
    kestro_vars.colors = true;
    chtype attr = 0;
    // Of the 3 rows the border takes 2, leaving one line of text. Width 14 gives a limit of 12,
    // and "bold line" ends at 2 + 9 = 11, so "and" is left out.
    kst_draw_text(win, "\\Zbbold line and more", 3, 14);
    kst_write_escaped(win, "\\Zuab", 10, &attr);
    wmove(win, 2, 0);
    // This text has no escape of its own; its underline can only come from the attr value left by
    // the previous call.
    kst_write_escaped(win, "cd", 10, &attr);
    EXPECT_EQ(row(1), "  bold line");
    EXPECT_EQ(row(2), "cd");
    EXPECT_NE(at(2, 0) & A_UNDERLINE, 0u);
    EXPECT_EQ(getcury(win), 2) << "the cursor is back where it was";
}

TEST_F(DrawTextTest, LineCharactersFollowTheLineOptions) {
    // The ACS_ names are looked up in a table that curses fills when it starts, so this array has
    // to be built inside the test and not as a static constant.
    struct Case {
        chtype line;
        chtype ascii;
    } cases[] = {
        {ACS_ULCORNER, '+'}, {ACS_URCORNER, '+'}, {ACS_LLCORNER, '+'}, {ACS_LRCORNER, '+'},
        {ACS_LTEE, '+'},     {ACS_RTEE, '+'},     {ACS_HLINE, '-'},    {ACS_VLINE, '|'},
        {ACS_UARROW, '^'},   {ACS_DARROW, 'v'},   {'x', 'x'},
    };
    for (const Case& c : cases) {
        chtype bold = A_BOLD;
        EXPECT_EQ(kst_line_char(c.line | bold), c.line | bold);
        kestro_vars.no_lines = true;
        // The x row stands for an ordinary character, which no option may change. Line characters
        // turn into blanks here, and in the next step ascii_lines wins while no_lines is still
        // set. The bold bit passes through in each case.
        EXPECT_EQ(kst_line_char(c.line | bold), (c.ascii == 'x' ? c.line : ' ') | bold);
        kestro_vars.ascii_lines = true;
        EXPECT_EQ(kst_line_char(c.line | bold), c.ascii | bold);
        kestro_vars.no_lines = false;
        kestro_vars.ascii_lines = false;
    }
}

TEST_F(DrawTextTest, PaddedTextFillsItsWidth) {
    // The width includes a blank on each side, so width 8 shows 6 letters of a longer text. The
    // row is first filled with 15 dots, and the dots that survive show exactly which columns were
    // written.
    struct Case {
        const char* text;
        int width;
        const char* row0;
    } cases[] = {
        {"abc", 8, "... abc    ...."}, {"abcdefghijk", 8, "... abcdef ...."},
        {"", 4, "...    ........"},    {"a\x01", 6, "... a^A  ......"},
        {"abc", INT_MAX, "... abc"}, // blanks to the end of the row, and no further
    };
    for (const Case& c : cases) {
        wmove(win, 0, 0);
        for (int x = 0; x < 14 + 1; ++x)
            waddch(win, '.');
        wmove(win, 0, 3);
        kst_write_padded(win, c.text, c.width);
        EXPECT_EQ(row(0), c.row0) << c.text;
    }
}

// A file name is shown whole: a newline, a colour escape and a tab are characters like the rest.
TEST_F(DrawTextTest, LiteralTextKeepsEveryCharacterWithinItsLimit) {
    // A character that does not fit whole is left out: with limit 3, "ab" leaves one column and ^A
    // needs two. Tab stops count from where the text starts, not from the window's edge, so in
    // "a\tb" the b lands 8 columns after the a although the text begins at column 3.
    struct Case {
        const char* text;
        int limit;
        const char* row0;
    } cases[] = {
        {"new\nline", 20, "...new^Jline..."}, {"a\\Z1b", 20, "...a\\Z1b......."},
        {"a\tb", 20, "...a       b..."},      {"abcdef", 4, "...abcd........"},
        {"ab\x01", 3, "...ab.........."},     {"\tx", 8, "...        ...."},
    };
    // Colours are on deliberately, since that is when \Z1 would otherwise be taken as an escape
    // and vanish.
    const kst_scoped_value<bool> colors(kestro_vars.colors, true);
    for (const Case& c : cases) {
        wmove(win, 0, 0);
        for (int x = 0; x < 14 + 1; ++x)
            waddch(win, '.');
        wmove(win, 0, 3);
        kst_write_literal(win, c.text, c.limit);
        EXPECT_EQ(row(0), c.row0) << c.text;
    }
}

// Asking twice for the same colours must return the same pair, and once no pair is left the result
// is 0. The loops ask for 9 x 9 = 81 combinations, with -1 as the default colour; on a terminal
// with 64 pairs the highest number handed out would be 62.
TEST_F(DrawTextTest, ColourPairsAreSharedAndRunOut) {
    chtype first = kst_color_pair(COLOR_GREEN, COLOR_MAGENTA);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(kst_color_pair(COLOR_GREEN, COLOR_MAGENTA), first);
    // No bits outside the colour field are set, so callers can combine the value with attributes
    // such as bold.
    EXPECT_EQ(first & ~A_COLOR, 0u);
    // Run out in a child, so the pairs stay available to the other tests.
    EXPECT_EXIT(
        {
            int last = 0; // the highest pair number made
            for (int fg = -1; fg < 8; ++fg)
                for (int bg = -1; bg < 8; ++bg)
                    if (chtype made = kst_color_pair(fg, bg); made != 0)
                        last = std::max(last, static_cast<int>(PAIR_NUMBER(made)));
            // The terminal's last pair number stays unused.
            exit(last == COLOR_PAIRS - 2 && kst_color_pair(COLOR_CYAN, 3) == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
