// What every box shares, seen on the screen: where a box is placed and where its shadow falls,
// where the title and the back title go, how a prompt is wrapped and a box sized from it, colour
// escapes in a prompt, and the size reports.
#include "harness/harness.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen_helpers.h"

using harness::ExitStatus;
using harness::Pos;
using harness::RunOptions;
using harness::Terminal;

namespace {

constexpr int cyan = 6;

// The blank screen around the boxes is drawn in screen_color.
bool is_screen(const harness::Cell& cell) {
    return colours_are(cell, cyan, blue);
}
bool is_shadow(const harness::Cell& cell) {
    return colours_are(cell, black, black);
}

// 74 words of 3 letters and one of 4: a prompt of 300 columns without a newline.
std::string three_hundred_columns() {
    std::string text;
    for (int i = 0; i < 74; ++i)
        text += "abc ";
    return text + "abcd";
}

// An info box of the given arguments, drawn on a terminal of the given size; the box stays on
// the screen once the program has ended.
void run_infobox(Terminal& t, std::vector<std::string> args, int rows = 24, int cols = 80) {
    RunOptions options;
    options.rows = rows;
    options.cols = cols;
    t.run_kestro(args, options);
    ASSERT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
    EXPECT_EQ(t.mode_faults(), "");
}

// A 10 x 40 box on 24 x 80: centred in the room the shadow leaves, on the whole screen without a
// shadow, or where --begin puts it. The shadow is the row below and the two columns to the right,
// moved one cell to the right and down.
TEST(ScreenCoreScreenTest, BoxIsPlacedAndShadowedAsAsked) {
    struct Case {
        std::vector<std::string> options;
        Pos corner;
        bool shadow;
    };
    const std::vector<Case> cases = {
        {{}, {6, 19}, true},
        {{"--no-shadow"}, {7, 20}, false},
        {{"--begin", "2", "5"}, {2, 5}, true},
    };
    // clang-format off
    const std::vector<std::string> box = {
        "+--------------------------------------+",
        "| Placed.                              |",
        "|                                      |",
        "|                                      |",
        "|                                      |",
        "|                                      |",
        "|                                      |",
        "|                                      |",
        "|                                      |",
        "+--------------------------------------+",
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::string name = testing::PrintToString(c.options);
        Terminal t;
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--infobox", "Placed.", "10", "40"});
        run_infobox(t, args);
        EXPECT_EQ(area(t, c.corner, 10, 40), box) << name << "\n" << t.dump();
        const int top = c.corner.row;
        const int left = c.corner.col;
        EXPECT_TRUE(colours_are(t.cell(top, left), white, white)) << name << ": border_color";
        EXPECT_TRUE(colours_are(t.cell(top + 9, left + 39), black, white))
            << name << ": border2_color";
        EXPECT_TRUE(colours_are(t.cell(top + 1, left + 2), black, white))
            << name << ": kestro_color";

        // Columns 40 and 41 of the box's rows 1 to 10, and row 10 from column 2 to 41.
        for (int r = top; r <= top + 10; ++r) {
            for (int col = left; col <= left + 41; ++col) {
                const bool inside = r < top + 10 && col < left + 40;
                if (inside) continue;
                const bool in_shadow = r > top && col > left + 1;
                EXPECT_TRUE(c.shadow && in_shadow ? is_shadow(t.cell(r, col))
                                                  : is_screen(t.cell(r, col)))
                    << name << ": cell " << r << "," << col << " fg " << t.cell(r, col).fg << " bg "
                    << t.cell(r, col).bg;
            }
        }
    }
}

// (40 - 10) / 2 - 1: a title of 10 columns starts at column 14 of a 40-column box.
TEST(ScreenCoreScreenTest, TitleIsCentredInTheTopBorder) {
    Terminal t;
    run_infobox(t, {"--title", "0123456789", "--infobox", "Placed.", "10", "40"});
    EXPECT_EQ(t.row(6).substr(19, 40), "+-------------0123456789---------------+") << t.dump();
    EXPECT_TRUE(colours_are(t.cell(6, 19 + 14), blue, white)) << "title_color";
    EXPECT_TRUE(t.cell(6, 19 + 14).bold);
    EXPECT_TRUE(colours_are(t.cell(6, 19 + 24), white, white)) << "border_color after it";
}

// The back title on row 0 from column 1, a line under it on row 1 from column 1 to the column
// before the last; a back title longer than the screen is cut there too.
TEST(ScreenCoreScreenTest, BackTitleIsDrawnOnTheTopRows) {
    struct Case {
        std::string backtitle;
        std::string row0;
    };
    const std::vector<Case> cases = {
        {"Installer", " Installer"},
        {std::string(100, 'b'), " " + std::string(78, 'b')},
    };
    for (const Case& c : cases) {
        Terminal t;
        run_infobox(t, {"--backtitle", c.backtitle, "--infobox", "Placed.", "10", "40"});
        EXPECT_EQ(t.row(0), c.row0) << t.dump();
        EXPECT_EQ(t.row(1), " " + std::string(78, '-')) << t.dump();
        EXPECT_EQ(t.cell(1, 1).ch, U'\u2500');
        EXPECT_TRUE(is_screen(t.cell(0, 1))) << "screen_color";
        EXPECT_TRUE(is_screen(t.cell(1, 78)));
        EXPECT_EQ(t.find("Placed."), (Pos{7, 21})) << "the box does not move";
    }
}

// Boxes of height and width 0 take their size from the prompt: its shape follows the aspect
// ratio (9 wide to 1 high), with two columns of margin and the frame around the text.
TEST(ScreenCoreScreenTest, PromptsAreWrappedAndTheBoxSizedFromThem) {
    // The square root of 300 x 9 is 51, so a line may reach column 51: 12 words after the
    // margin of 2.
    const std::string long_prompt = three_hundred_columns();
    const std::string twelve_words = "abc abc abc abc abc abc abc abc abc abc abc abc";
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string prompt;
        const char* size;
        std::vector<std::string> box;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"short", {}, "Hello", "Size: 3, 16\n", {
            "+--------------+",
            "| Hello        |",
            "+--------------+",
        }},
        {"multi-line", {}, "one\\ntwo three\\nfour", "Size: 5, 16\n", {
            "+--------------+",
            "| one          |",
            "| two three    |",
            "| four         |",
            "+--------------+",
        }},
        {"300 columns", {}, long_prompt, "Size: 9, 53\n", {
            "+---------------------------------------------------+",
            "| " + twelve_words + "   |",
            "| " + twelve_words + "   |",
            "| " + twelve_words + "   |",
            "| " + twelve_words + "   |",
            "| " + twelve_words + "   |",
            "| " + twelve_words + "   |",
            "| abc abc abcd                                      |",
            "+---------------------------------------------------+",
        }},
        {"colour escapes take no columns", {"--colors"}, "Plain \\Z1red\\Zn plain",
         "Size: 4, 16\n", {
            "+--------------+",
            "| Plain red    |",
            "| plain        |",
            "+--------------+",
        }},
    };
    // clang-format on
    for (const Case& c : cases) {
        Terminal t;
        std::vector<std::string> args = {"--print-size"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"--infobox", c.prompt, "0", "0"});
        run_infobox(t, args);
        EXPECT_EQ(t.stderr_bytes(), c.size) << c.name;
        const int rows = static_cast<int>(c.box.size());
        const int cols = static_cast<int>(c.box[0].size());
        const Pos corner = {(24 - 1 - rows) / 2, (80 - 2 - cols) / 2};
        EXPECT_EQ(area(t, corner, rows, cols), c.box) << c.name << "\n" << t.dump();
    }
}

// \Z1 switches to red on the box's own background, \Zn back to normal; without --colors the
// escapes are plain text.
TEST(ScreenCoreScreenTest, ColourEscapesAreDrawnAsColours) {
    Terminal t;
    run_infobox(t, {"--colors", "--infobox", "Plain \\Z1red\\Zn \\Zbbold\\Zn plain", "0", "0"});
    // clang-format off
    const std::vector<std::string> box = {
        "+--------------+",
        "| Plain red    |",
        "| bold plain   |",
        "+--------------+",
    };
    // clang-format on
    ASSERT_EQ(area(t, {9, 31}, 4, 16), box) << t.dump();
    EXPECT_TRUE(colours_are(t.cell(10, 33), black, white)) << "before the escape";
    for (int col = 39; col < 42; ++col)
        EXPECT_TRUE(colours_are(t.cell(10, col), red, white)) << "red at column " << col;
    EXPECT_FALSE(t.cell(10, 39).bold);
    EXPECT_NE(t.cell(11, 33).fg, red) << "\\Zn ends the colour";
    EXPECT_TRUE(t.cell(11, 33).bold) << "\\Zb";
    EXPECT_FALSE(t.cell(11, 38).bold) << "\\Zn ends bold too";

    Terminal plain;
    run_infobox(plain, {"--infobox", "Plain \\Z1red\\Zn", "0", "0"});
    const Pos escape = plain.find("\\Z1red\\Zn");
    ASSERT_NE(escape, (Pos{-1, -1})) << plain.dump();
    EXPECT_TRUE(colours_are(plain.cell(escape.row, escape.col + 3), black, white));
}

// After a widget the session is running with a shadow, which takes a row and two columns.
TEST(ScreenCoreScreenTest, PrintMaxsizeAfterAWidgetLeavesRoomForTheShadow) {
    struct Case {
        std::vector<std::string> options;
        const char* report;
    };
    const std::vector<Case> cases = {
        {{}, "MaxSize: 29, 98\n"},
        {{"--no-shadow"}, "MaxSize: 30, 100\n"},
    };
    for (const Case& c : cases) {
        Terminal t;
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--infobox", "Hi", "0", "0", "--and-widget", "--print-maxsize"});
        run_infobox(t, args, 30, 100);
        EXPECT_EQ(t.stderr_bytes(), c.report) << testing::PrintToString(c.options);
    }
}

// The text's own size (rows, then the last column reached from the margin of 2) on a terminal
// of 30 x 100; the two numbers after the text are extra lines and a minimum width.
TEST(ScreenCoreScreenTest, PrintTextSizeReportsTheWrappedTextSize) {
    const std::string long_prompt = three_hundred_columns();
    struct Case {
        std::string text;
        const char* extra;
        const char* min_width;
        const char* report;
    };
    const std::vector<Case> cases = {
        {long_prompt, "0", "0", "7 49\n"},
        {"one\\ntwo three\\nfour", "0", "0", "3 11\n"},
        {"one two three four", "0", "0", "2 12\n"},
        {"one two three four", "5", "30", "1 20\n"},
    };
    for (const Case& c : cases) {
        Terminal t;
        run_infobox(t, {"--print-text-size", c.text, c.extra, c.min_width}, 30, 100);
        EXPECT_EQ(t.stderr_bytes(), c.report) << c.text << " " << c.extra << " " << c.min_width;
    }
}

} // namespace
