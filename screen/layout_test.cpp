#include "screen/screen.h"

#include <gtest/gtest.h>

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
    void SetUp() override {
        kestro_vars = kestro_vars_t{};
        kestro_state.screen_height = 24;
        kestro_state.screen_width = 80;
        kestro_state.use_shadow = true;
        kestro_state.aspect = 9;
        kestro_state.tab_len = 8;
        kestro_state.print_text_only = false;
        kestro_state.trace_output = nullptr;
        kestro_state.output = tmpfile();
    }
    void TearDown() override {
        fclose(kestro_state.output);
        for (const std::string& path : temp_files)
            unlink(path.c_str());
    }

    std::string output() { return stream_text(kestro_state.output); }

    std::string file_with(const std::string& contents) {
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

struct Size {
    int height;
    int width;
    bool operator==(const Size&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Size& s) {
    return os << "(" << s.height << ", " << s.width << ")";
}

Size auto_size(const char* title, const char* prompt, int height, int width, int extra = 0,
               int min_width = 0) {
    kst_auto_size(title, prompt, &height, &width, extra, min_width);
    return {height, width};
}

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
        kestro_vars.no_collapse = c.no_collapse;
        kestro_vars.trim = c.trim;
        kestro_vars.no_nl_expand = c.no_nl_expand;
        kestro_vars.cr_wrap = c.cr_wrap;
        std::string text = c.input;
        kst_tidy_text(text.data());
        EXPECT_EQ(std::string(text.c_str()), c.expected) << "input: " << c.input;
    }
}

TEST_F(LayoutTest, TabsBecomeBlanksOnlyWithTabCorrect) {
    std::string text = "a\tb";
    kst_tabs_to_blanks(text.data());
    EXPECT_EQ(text, "a\tb");
    kestro_vars.tab_correct = true;
    kst_tabs_to_blanks(text.data());
    EXPECT_EQ(text, "a b");
}

TEST_F(LayoutTest, EscapesTakeNoColumnsWithColors) {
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
    const char* rest = kst_wrap_one_line(nullptr, &attr, "\\Zbab cd", 2, 6, &end);
    EXPECT_EQ(end, 4);
    EXPECT_STREQ(rest, "cd");
}

TEST_F(LayoutTest, EscapesAfterTheBreakDoNotShortenTheLine) {
    kestro_vars.colors = true;
    kestro_state.print_text_only = true;
    chtype attr = 0;
    int end = -1;
    const char* rest = kst_wrap_one_line(nullptr, &attr, "ab \\Zb\\Zucdefgh", 2, 8, &end);
    EXPECT_EQ(output(), "ab\n");
    EXPECT_EQ(end, 4);
    EXPECT_STREQ(rest, "\\Zb\\Zucdefgh");
}

TEST_F(LayoutTest, MeasuringCountsRowsAndWidestLine) {
    EXPECT_EQ(measure("hello world foo", 10, 15), (Size{2, 13}));
    EXPECT_EQ(measure("a b c d", 10, 3), (Size{4, 3}));
    EXPECT_EQ(measure("a b c d", 2, 3), (Size{2, 3}));
    EXPECT_EQ(measure("\n\nabc", 10, 20), (Size{3, 5}));
    EXPECT_EQ(measure(nullptr, 10, 20), (Size{1, 2}));
    EXPECT_EQ(measure("text", 0, 20), (Size{1, 2}));
    EXPECT_EQ(measure("text", -5, -5), (Size{1, 2}));
}

TEST_F(LayoutTest, PrintTextOnlyWritesWrappedLines) {
    kestro_state.print_text_only = true;
    kst_draw_text(nullptr, "hello world foo", 10, 17);
    EXPECT_EQ(output(), "hello world\nfoo\n");
}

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
    EXPECT_EQ(box, (Size{6 + 2, 49 + 6}));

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
    std::string prompt = repeated("abcd ", 40) + "\nx";
    Size box = auto_size(nullptr, prompt.c_str(), 0, 0, 2);
    EXPECT_EQ(kestro_state.text_height, 5);
    EXPECT_EQ(kestro_state.text_width, 51);
    EXPECT_EQ(box, (Size{5 + 2 + 2, 51 + 4}));
}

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
        {"height from the text for a given width", nullptr, "one two three four", 0, 11, 2, 0,
         {7, 11}, {3, 11}},
        {"given width below title", "A much longer title", "hi", 10, 10, 0, 0, {10, 10}, {1, 19}},
        {"no prompt is the largest box", nullptr, nullptr, 0, 0, 0, 0, {23, 78}, {1, 2}},
        {"no prompt keeps a given size", nullptr, nullptr, 5, 20, 0, 0, {5, 20}, {1, 2}},
        {"too wide grows a row", nullptr, "hi", 5, 100, 0, 0, {6, 78}, {5, 100}},
        {"too tall is cut", nullptr, huge.c_str(), 0, 0, 2, 0, {23, 78}, {22, 296}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(auto_size(c.title, c.prompt, c.height, c.width, c.extra, c.min_width), c.box)
            << c.name;
        EXPECT_EQ((Size{kestro_state.text_height, kestro_state.text_width}), c.text) << c.name;
    }
}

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

TEST_F(LayoutTest, AutoSizeWritesTheTrace) {
    kestro_state.trace_output = tmpfile();
    auto_size(nullptr, "hi", 10, 40, 2, 0);
    FILE* f = kestro_state.trace_output;
    std::string text = stream_text(f);
    fclose(f);
    kestro_state.trace_output = nullptr;
    EXPECT_EQ(text, "# kst_auto_size(10,40) limits 2,0\n# ...kst_auto_size(10,40) also 10,40\n");
}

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
    EXPECT_EQ((Size{height, width}), (Size{7, 30}));
}

TEST_F(LayoutTest, FileSizingOfAMissingFileEndsTheProgram) {
    int height = 0;
    int width = 0;
    EXPECT_EXIT(kst_auto_sizefile(nullptr, "/nonexistent/kestro", &height, &width, 0, 0),
                testing::ExitedWithCode(255),
                "kst_auto_sizefile: Cannot open input file /nonexistent/kestro");
}

TEST_F(LayoutTest, SizeReportGoesToTheOutput) {
    kst_report_box_size(7, 40);
    kestro_vars.print_size = true;
    kst_report_box_size(8, 41);
    EXPECT_EQ(output(), "Size: 8, 41\n");
}

TEST_F(LayoutTest, SizeCheckRejectsBoxesLargerThanTheScreen) {
    kst_check_box_fits(30, 100); // without --size-err nothing is checked
    kestro_vars.size_err = true;
    kst_check_box_fits(23, 78);
    EXPECT_TRUE(kestro_state.use_shadow);
    EXPECT_EXIT(kst_check_box_fits(30, 100), testing::ExitedWithCode(255),
                "Window too big\\. \\(height, width\\) = \\(30, 100\\)\\. Max allowed \\(24, "
                "80\\)\\.");
}

TEST_F(LayoutTest, SizeCheckDropsTheShadowWhenItCannotFit) {
    kestro_vars.size_err = true;
    kst_check_box_fits(24, 79);
    EXPECT_FALSE(kestro_state.use_shadow);
}

} // namespace
