// The text viewer as a script uses it: a file shown in a box, paged, scrolled sideways and
// searched, its failures, and the help file shown by the same viewer from inside another box.
#include "harness/harness.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "screen_helpers.h"

using harness::ExitStatus;
using harness::Key;
using harness::Pos;
using harness::Terminal;

namespace {

// A 14 x 40 box on the 24 x 80 screen sits at row 4, column 19; its ten text rows are 5 to 14,
// the separator with the marks is row 15 and the button row 16.
constexpr int TOP_TEXT_ROW = 5;
constexpr int SEPARATOR_ROW = 15;

// "Line 0000" .. : ten bytes a line, so 2000 lines make 20000 bytes, almost two blocks.
std::string numbered_lines(int count, int needle_a = -1, int needle_b = -1) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        char line[40];
        snprintf(line, sizeof line, "Line %04d%s\n", i,
                 i == needle_a || i == needle_b ? " needle" : "");
        text += line;
    }
    return text;
}

// A text row of the 14 x 40 box as the screen shows it.
std::string text_row(const std::string& text) {
    std::string row = "                   | " + text;
    row.resize(58, ' ');
    return row + "|";
}

std::vector<std::string> textbox(const Terminal& t, const std::string& file,
                                 std::vector<std::string> head = {}) {
    std::vector<std::string> args = std::move(head);
    for (const std::string& word :
         {std::string("--textbox"), t.home() + "/" + file, std::string("14"), std::string("40")})
        args.push_back(word);
    return args;
}

bool top_row_is(Terminal& t, const std::string& text) {
    return t.wait_for([&](const Terminal& s) { return s.row(TOP_TEXT_ROW) == text_row(text); });
}

void finish(Terminal& t, int status = 0) {
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(status)) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(TextboxScreenTest, AnEmptyFileShowsAnEmptyPageWithoutMarks) {
    Terminal t;
    write_file(t.home() + "/empty", "");
    t.run_kestro({"--title", "Empty", "--textbox", t.home() + "/empty", "8", "30"});
    ASSERT_TRUE(t.wait_for_text("< EXIT >")) << t.dump();
    const std::vector<std::string> box = {
        "+----------Empty-------------+", "|                            |",
        "|                            |", "|                            |",
        "|                            |", "+----------------------------+",
        "|         < EXIT >           |", "+----------------------------+",
    };
    EXPECT_EQ(area(t, {7, 24}, 8, 30), box) << t.dump();
    finish(t);
}

// The down key has nothing to show after the last line; two steps right then shift the line by
// one column, which shows it did not move up.
TEST(TextboxScreenTest, OneLineWithoutANewlineIsShownAndDoesNotScroll) {
    Terminal t;
    write_file(t.home() + "/one", "only line");
    t.run_kestro(textbox(t, "one"));
    ASSERT_TRUE(top_row_is(t, "only line")) << t.dump();
    send(t, {Key::Down, std::string("j"), std::string("ll")});
    ASSERT_TRUE(top_row_is(t, "nly line")) << t.dump();
    EXPECT_EQ(t.row(TOP_TEXT_ROW + 1), text_row(""));
    finish(t);
}

// 2049 characters: 2039 'a' and the digits 0 to 9. Only 2048 are kept, so at scroll position
// 2040 the line ends with the 8; the next line follows normally.
TEST(TextboxScreenTest, ALineLongerThan2048CharactersIsCut) {
    Terminal t;
    write_file(t.home() + "/long", std::string(2039, 'a') + "0123456789\nnext line\n");
    t.run_kestro(textbox(t, "long"));
    ASSERT_TRUE(top_row_is(t, std::string(37, 'a'))) << t.dump();
    EXPECT_EQ(t.row(TOP_TEXT_ROW + 1), text_row("next line"));
    t.type(std::string(2040, 'l'));
    ASSERT_TRUE(top_row_is(t, "012345678")) << t.dump();
    // The scroll position stops at 2048, which shows the last character kept.
    t.type(std::string(20, 'l'));
    ASSERT_TRUE(top_row_is(t, "8")) << t.dump();
    t.type("h");
    ASSERT_TRUE(top_row_is(t, "78")) << t.dump();
    finish(t);
}

TEST(TextboxScreenTest, TabsAreExpandedToTheTabLengthWithTabCorrect) {
    struct Case {
        const char* name;
        std::vector<std::string> head;
        const char* shown;
    } cases[] = {
        {"--tab-correct, --tab-len 4", {"--tab-correct", "--tab-len", "4"}, "ab  c   d"},
        {"--tab-correct alone", {"--tab-correct"}, "ab      c       d"},
        // Written as they are, tabs stop at every eighth window column, and the line starts
        // one column in.
        {"window tab stops without --tab-correct", {"--tab-len", "4"}, "ab     c       d"},
    };
    for (const Case& c : cases) {
        Terminal t;
        write_file(t.home() + "/tabs", "ab\tc\td\n");
        t.run_kestro(textbox(t, "tabs", c.head));
        ASSERT_TRUE(top_row_is(t, c.shown)) << c.name << "\n" << t.dump();
        finish(t);
    }
}

// 2000 lines in 20000 bytes, ten to a page: the last page ends with the empty line after the
// final newline, and paging back from it reads earlier blocks. Two steps right at the end mark
// the end of the keys, since the screen of a case may equal one on the way. The up mark is on the
// top border, the down mark and the percentage on the separator.
TEST(TextboxScreenTest, PagingKeysMoveThroughAFileOfSeveralBlocks) {
    const std::string no_up = "+--------------------------------------+";
    const std::string up = "+----^(-)------------------------------+";
    struct Case {
        const char* name;
        std::vector<Input> strokes;
        const char* top;
        const std::string& top_border;
        const char* separator;
    } cases[] = {
        {"end", {Key::End}, "ine 1991", up, "+------------------------------100%----+"},
        {"G", {std::string("G")}, "ine 1991", up, "+------------------------------100%----+"},
        {"end, page up",
         {Key::End, Key::PageUp},
         "ine 1981",
         up,
         "+----v(+)----------------------99%-----+"},
        {"end, 150 times b",
         {Key::End, std::string(150, 'b')},
         "ine 0491",
         up,
         "+----v(+)----------------------25%-----+"},
        {"end, home",
         {Key::End, Key::Home},
         "ine 0000",
         no_up,
         "+----v(+)----------------------0%------+"},
        {"end, g",
         {Key::End, std::string("g")},
         "ine 0000",
         no_up,
         "+----v(+)----------------------0%------+"},
        {"page down", {Key::PageDown}, "ine 0010", up, "+----v(+)----------------------1%------+"},
        {"space twice, page up",
         {std::string("  "), Key::PageUp},
         "ine 0010",
         up,
         "+----v(+)----------------------1%------+"},
        {"end, up",
         {Key::End, Key::Up},
         "ine 1990",
         up,
         "+------------------------------100%----+"},
        {"three down",
         {Key::Down, std::string("jj")},
         "ine 0003",
         up,
         "+----v(+)----------------------0%------+"},
        {"down, up",
         {Key::Down, std::string("k")},
         "ine 0000",
         no_up,
         "+----v(+)----------------------0%------+"},
    };
    for (const Case& c : cases) {
        Terminal t;
        write_file(t.home() + "/lines", numbered_lines(2000));
        t.run_kestro(textbox(t, "lines"));
        ASSERT_TRUE(top_row_is(t, "Line 0000")) << t.dump();
        send(t, c.strokes);
        t.type("ll");
        const std::string top = text_row(c.top);
        const std::string top_border = "                   " + c.top_border;
        const std::string separator = std::string("                   ") + c.separator;
        EXPECT_TRUE(t.wait_for([&](const Terminal& s) {
            return s.row(TOP_TEXT_ROW) == top && s.row(TOP_TEXT_ROW - 1) == top_border &&
                   s.row(SEPARATOR_ROW) == separator;
        })) << c.name
            << "\n"
            << t.dump();
        finish(t);
    }
}

// The page after End: nine lines and the empty one after the final newline.
TEST(TextboxScreenTest, TheLastPageEndsWithTheFileAndHasNoDownMark) {
    Terminal t;
    write_file(t.home() + "/lines", numbered_lines(2000));
    t.run_kestro(textbox(t, "lines"));
    ASSERT_TRUE(top_row_is(t, "Line 0000")) << t.dump();
    t.send_key(Key::End);
    std::vector<std::string> page;
    for (int i = 1991; i <= 1999; ++i)
        page.push_back(text_row("Line " + std::to_string(i)));
    page.push_back(text_row(""));
    EXPECT_TRUE(t.wait_for([&](const Terminal& s) {
        return s.rows(TOP_TEXT_ROW, TOP_TEXT_ROW + 9) == page;
    })) << t.dump();
    finish(t);
}

// A file past 2 GiB, mostly a hole: "top", one line of NUL bytes, eight short lines and an
// unterminated "X", 2^31 + 1 bytes in all. The first page ends one byte before the end, so the
// down mark stays and the percentage is 99, although halving both offsets would make them equal.
TEST(TextboxScreenTest, AFilePast2GiBKeepsItsDownMarkOneByteBeforeTheEnd) {
    Terminal t;
    const std::string path = t.home() + "/huge";
    const std::string tail = "\nL2\nL3\nL4\nL5\nL6\nL7\nL8\nL9\nX";
    const off_t size = (static_cast<off_t>(1) << 31) + 1;
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const bool written =
            pwrite(fd, "top\n", 4, 0) == 4 &&
            pwrite(fd, tail.data(), tail.size(), size - static_cast<off_t>(tail.size())) ==
                static_cast<ssize_t>(tail.size());
        close(fd);
        ASSERT_TRUE(written);
    }
    t.run_kestro(textbox(t, "huge"));
    const std::string separator = "                   +----v(+)----------------------99%-----+";
    // The first page reads the whole hole, 2 GiB of zeroed pages that the kernel makes one by
    // one: well under a second on a quiet machine, many seconds on a busy one.
    EXPECT_TRUE(t.wait_for(
        [&](const Terminal& s) {
            return s.row(TOP_TEXT_ROW + 9) == text_row("L9") && s.row(SEPARATOR_ROW) == separator;
        },
        std::chrono::seconds(60)))
        << t.dump();
    finish(t);
}

// "needle" is on lines 500 and 1500. A found line becomes the top of the page; a search that
// finds nothing beeps and leaves the page where it was.
TEST(TextboxScreenTest, SearchesForwardsAndBackwards) {
    struct Case {
        const char* name;
        std::vector<Input> strokes;
        const char* top;
        int bells;
    } cases[] = {
        {"forward", {std::string("/needle\r")}, "ine 0500 needle", 0},
        {"forward again with n", {std::string("/needle\rn")}, "ine 1500 needle", 0},
        {"backward from the end", {Key::End, std::string("?needle\r")}, "ine 1500 needle", 0},
        {"backward again with N", {Key::End, std::string("?needle\rN")}, "ine 0500 needle", 0},
        {"not found", {std::string("/haystack\r")}, "ine 0000", 1},
        {"not found backwards", {Key::End, std::string("?haystack\r")}, "ine 1991", 1},
        {"not found on the page's first line",
         {Key::PageDown, std::string("/Line 0010\r")},
         "ine 0010",
         1},
        {"n past the last match", {std::string("/needle\rnn")}, "ine 1500 needle", 1},
        {"n without a pattern", {std::string("n")}, "ine 0000", 1},
        {"? at the top", {std::string("?")}, "ine 0000", 1},
        {"/ at the end", {Key::End, std::string("/")}, "ine 1991", 1},
        {"escape keeps the page", {Key::PageDown, std::string("/needle"), Key::Esc}, "ine 0010", 0},
        {"an empty pattern searches nothing", {std::string("/\r")}, "ine 0000", 0},
        {"the pattern is kept for the next box",
         {std::string("/needle\r/\r")},
         "ine 1500 needle",
         0},
    };
    for (const Case& c : cases) {
        Terminal t;
        write_file(t.home() + "/lines", numbered_lines(2000, 500, 1500));
        t.run_kestro(textbox(t, "lines"), quick_escape());
        ASSERT_TRUE(top_row_is(t, "Line 0000")) << t.dump();
        send(t, c.strokes);
        t.type("ll");
        ASSERT_TRUE(top_row_is(t, c.top)) << c.name << "\n" << t.dump();
        EXPECT_EQ(t.bells(), c.bells) << c.name;
        finish(t);
    }
}

// Searches through files larger than the search reads at once, and over lines that hold the
// pattern only past the characters a line keeps, which no search finds.
struct SearchCase {
    const char* name;
    const char* file;
    std::vector<std::string> head;
    std::vector<Input> strokes;
    const char* top; // the top text row once the keys are done and "ll" moved the text
    int bells;
};

class TextboxSearchTest : public testing::TestWithParam<SearchCase> {};

// "far": "needle" on lines 0 and 25000 of 30000, about 300 KB. "long": "needle" at column 2100
// of the second line and on the line after the next thirty. "tabs": a tab between a and b.
std::string search_file(const std::string& name) {
    if (name == "far") return numbered_lines(30000, 0, 25000);
    if (name == "long")
        return "first\n" + std::string(2100, 'a') + "needle\n" + numbered_lines(30) +
               "needle here\n" + numbered_lines(30);
    return "first\n" + numbered_lines(20) + "a\tb\n" + numbered_lines(20);
}

TEST_P(TextboxSearchTest, TheFoundLineIsTheTopOfThePage) {
    const SearchCase& c = GetParam();
    Terminal t;
    write_file(t.home() + "/text", search_file(c.file));
    t.run_kestro(textbox(t, "text", c.head));
    ASSERT_TRUE(t.wait_for_text("< EXIT >")) << t.dump();
    send(t, c.strokes);
    t.type("ll");
    ASSERT_TRUE(top_row_is(t, c.top)) << t.dump();
    EXPECT_EQ(t.bells(), c.bells);
    finish(t);
}

INSTANTIATE_TEST_SUITE_P(
    TextboxSearches, TextboxSearchTest,
    testing::ValuesIn(std::vector<SearchCase>{
        {"forward far into the file", "far", {}, {std::string("/needle\r")}, "ine 25000 needle", 0},
        {"forward past the last match",
         "far",
         {},
         {std::string("/needle\rn")},
         "ine 25000 needle",
         1},
        {"backward from the end",
         "far",
         {},
         {Key::End, std::string("?needle\r")},
         "ine 25000 needle",
         0},
        {"backward to the first line",
         "far",
         {},
         {Key::End, std::string("?needle\rN")},
         "ine 0000 needle",
         0},
        {"nothing above the first line",
         "far",
         {},
         {Key::End, std::string("?needle\rNN")},
         "ine 0000 needle",
         1},
        {"forward over a match past the kept characters",
         "long",
         {},
         {std::string("/needle\r")},
         "eedle here",
         0},
        {"backward over it", "long", {}, {Key::End, std::string("?needle\rN")}, "eedle here", 1},
        {"a blank matches an expanded tab",
         "tabs",
         {"--tab-correct"},
         {std::string("/a       b\r")},
         "       b",
         0},
        {"but not a tab left as it is", "tabs", {}, {std::string("/a       b\r")}, "irst", 1},
    }),
    case_name<SearchCase>);

TEST(TextboxScreenTest, TheSearchBoxOpensOverTheText) {
    Terminal t;
    write_file(t.home() + "/lines", numbered_lines(50));
    t.run_kestro(textbox(t, "lines"));
    ASSERT_TRUE(top_row_is(t, "Line 0000")) << t.dump();
    t.type("/ne");
    ASSERT_TRUE(t.wait_for_text("|ne ")) << t.dump();
    // Row 5 + (14 - 7) / 2 = 8, column 20 + (40 - 30 - 2) / 2 = 24.
    const std::vector<std::string> search_box = {
        "+-----------Search-----------+",
        "|ne                          |",
        "+----------------------------+",
    };
    EXPECT_EQ(area(t, {8, 24}, 3, 30), search_box) << t.dump();
    t.send_key(Key::Esc);
    EXPECT_TRUE(t.wait_for([](const Terminal& s) {
        return !s.contains("Search") && s.row(9) == text_row("Line 0004") &&
               s.row(11) == text_row("Line 0006");
    })) << t.dump();
    finish(t);
}

TEST(TextboxScreenTest, SidewaysScrollingMovesByOneColumnAfterTheFirstStep) {
    struct Case {
        const char* name;
        std::vector<Input> strokes;
        const char* top;
    } cases[] = {
        {"right once", {Key::Right, std::string("lh")}, "0123456789abcdef"},
        {"right twice", {Key::Right, std::string("l")}, "123456789abcdef"},
        {"right four times", {Key::Right, Key::Right, std::string("ll")}, "3456789abcdef"},
        {"right, right, left", {std::string("lll"), Key::Left}, "123456789abcdef"},
        {"0 goes back to the start", {std::string("lllll0l")}, "0123456789abcdef"},
    };
    for (const Case& c : cases) {
        Terminal t;
        write_file(t.home() + "/wide", "0123456789abcdef\n");
        t.run_kestro(textbox(t, "wide"));
        ASSERT_TRUE(top_row_is(t, "0123456789abcdef")) << t.dump();
        send(t, c.strokes);
        t.type("x"); // beeps: the end of the keys
        ASSERT_TRUE(t.wait_for([](const Terminal& s) { return s.bells() == 1; })) << c.name;
        EXPECT_EQ(t.row(TOP_TEXT_ROW), text_row(c.top)) << c.name << "\n" << t.dump();
        finish(t);
    }
}

TEST(TextboxScreenTest, AFileThatCannotBeReadEndsTheRunWithItsError) {
    struct Case {
        const char* name;
        const char* file;
        bool make_fifo;
        std::string message;
    } cases[] = {
        {"missing", "/missing", false, "Can't open input file "},
        {"a directory", "", false, "Error reading file"},
        // Waiting for a writer would hang the run.
        {"a named pipe without a writer", "/fifo", true, "Cannot seek to end of file"},
    };
    for (const Case& c : cases) {
        Terminal t;
        const std::string path = t.home() + c.file;
        if (c.make_fifo) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << c.name;
        }
        t.run_kestro({"--textbox", path, "14", "40"});
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255)) << c.name;
        const bool names_the_file = c.message.back() == ' ';
        const std::string expected =
            "\n" + c.message + (names_the_file ? path : std::string()) + "\n";
        EXPECT_EQ(t.stderr_bytes(), expected) << c.name;
        EXPECT_EQ(t.mode_faults(), "") << c.name;
    }
}

TEST(TextboxScreenTest, ButtonsKeysAndClicksDecideTheExitStatus) {
    struct Case {
        const char* name;
        std::vector<std::string> head;
        std::vector<Input> strokes;
        int status;
    } cases[] = {
        {"enter on EXIT", {}, {Key::Enter}, 0},
        {"escape", {}, {Key::Esc}, 255},
        {"EXIT's hot key", {}, {std::string("e")}, 0},
        {"other letters beep and stay", {}, {std::string("xyz"), Key::Enter}, 0},
        {"help button", {"--help-button"}, {Key::Tab, Key::Enter}, 2},
        {"help button's hot key", {"--help-button"}, {std::string("H")}, 2},
        {"tab wraps to EXIT", {"--help-button"}, {Key::Tab, Key::Tab, Key::Enter}, 0},
        {"--no-ok enter", {"--help-button", "--no-ok"}, {Key::Enter}, 0},
        {"extra button", {"--extra-button"}, {Key::Tab, Key::Enter}, 3},
        {"--exit-label", {"--exit-label", "Done"}, {std::string("d")}, 0},
    };
    for (const Case& c : cases) {
        Terminal t;
        write_file(t.home() + "/lines", numbered_lines(50));
        t.run_kestro(textbox(t, "lines", c.head), quick_escape());
        ASSERT_TRUE(top_row_is(t, "Line 0000")) << c.name << "\n" << t.dump();
        send(t, c.strokes);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(c.status)) << c.name;
        EXPECT_EQ(t.stderr_bytes(), "") << c.name;
        EXPECT_EQ(t.mode_faults(), "") << c.name;
    }
}

TEST(TextboxScreenTest, ClicksOnTheTextTheArrowsAndTheHelpButton) {
    struct Case {
        const char* name;
        const char* target;
        int status;
    } cases[] = {
        {"in the text", "Line 0003", 0},
        {"on Help", "< Help >", 2},
        {"on EXIT", "< EXIT >", 0},
    };
    for (const Case& c : cases) {
        Terminal t;
        write_file(t.home() + "/lines", numbered_lines(50));
        t.run_kestro(textbox(t, "lines", {"--help-button"}));
        ASSERT_TRUE(top_row_is(t, "Line 0000")) << t.dump();
        ASSERT_TRUE(t.wait_for_text(c.target)) << t.dump();
        const Pos target = t.find(c.target);
        ASSERT_TRUE(t.click(target.row, target.col + 3)) << c.name;
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(c.status)) << c.name;
        EXPECT_EQ(t.mode_faults(), "") << c.name;
    }
    // The down arrow pages.
    Terminal t;
    write_file(t.home() + "/lines", numbered_lines(50));
    t.run_kestro(textbox(t, "lines"));
    ASSERT_TRUE(t.wait_for_text("v(+)")) << t.dump();
    const Pos arrow = t.find("v(+)");
    ASSERT_TRUE(t.click(arrow.row, arrow.col + 1));
    ASSERT_TRUE(top_row_is(t, "Line 0010")) << t.dump();
    finish(t);
}

// After a resize the box is built again on the new screen, from the same line; an open search
// box opens again over it, with what was typed.
TEST(TextboxScreenTest, AResizeKeepsThePageAndTheSearchBox) {
    Terminal t;
    write_file(t.home() + "/lines", numbered_lines(50));
    t.run_kestro(textbox(t, "lines"), quick_escape());
    ASSERT_TRUE(top_row_is(t, "Line 0000")) << t.dump();
    t.send_key(Key::PageDown);
    ASSERT_TRUE(top_row_is(t, "Line 0010")) << t.dump();
    t.type("/ne");
    ASSERT_TRUE(t.wait_for_text("|ne ")) << t.dump();
    t.resize(20, 60);
    // The 14 x 40 box now sits at row 2, column 9; the search box at row 6, column 14.
    EXPECT_TRUE(t.wait_for([](const Terminal& s) {
        return s.row(3) == "         | Line 0010                            |" &&
               s.find("|ne ") == (Pos{7, 14});
    })) << t.dump();
    t.send_key(Key::Esc);
    EXPECT_TRUE(t.wait_for([](const Terminal& s) {
        return !s.contains("Search") &&
               s.row(7) == "         | Line 0014                            |";
    })) << t.dump();
    finish(t);
}

// The help file is shown by the viewer under the title HELP; the help key inside it does nothing,
// and the box underneath comes back with its own buttons.
TEST(TextboxScreenTest, TheHelpFileIsShownFromAMessageBox) {
    Terminal t;
    write_file(t.home() + "/help.txt", "Press the keys.\nThen read on.\n");
    t.run_kestro({"--hfile", t.home() + "/help.txt", "--ok-label", "Fine", "--extra-button",
                  "--msgbox", "Read me.", "0", "0"});
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return s.contains("Read me.") && s.contains("<Fine > <Extra>");
    })) << t.dump();
    const std::vector<std::string> before = t.rows();
    t.send_key(Key::F1);
    ASSERT_TRUE(t.wait_for_text("Then read on.")) << t.dump();
    EXPECT_TRUE(t.contains("HELP")) << t.dump();
    EXPECT_TRUE(t.contains("< EXIT >")) << t.dump();
    EXPECT_FALSE(t.contains("<Fine >")) << t.dump();
    const std::vector<std::string> help = t.rows();
    t.send_key(Key::F1);
    t.send_ctrl('e');
    t.type("ll");
    ASSERT_TRUE(t.wait_for_text("ress the keys.")) << t.dump();
    t.type("0");
    EXPECT_TRUE(t.wait_for([&](const Terminal& s) { return s.rows() == help; }))
        << "one help box, drawn once\n"
        << t.dump();
    t.send_key(Key::Enter);
    EXPECT_TRUE(t.wait_for([&](const Terminal& s) { return s.rows() == before; })) << t.dump();
    t.send_key(Key::Tab);
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(3));
    EXPECT_EQ(t.mode_faults(), "");
}

// Inside a viewer with a Help button, the help viewer has EXIT only; the first viewer keeps both.
TEST(TextboxScreenTest, TheHelpFileIsShownFromAViewerThatKeepsItsButtons) {
    Terminal t;
    write_file(t.home() + "/help.txt", "Help text.\n");
    write_file(t.home() + "/lines", numbered_lines(50));
    t.run_kestro(textbox(t, "lines", {"--hfile", t.home() + "/help.txt", "--help-button"}));
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return s.contains("< Help >") && s.contains("v(+)");
    })) << t.dump();
    const std::vector<std::string> before = t.rows();
    t.send_key(Key::F1);
    ASSERT_TRUE(t.wait_for_text("Help text.")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_TRUE(t.wait_for([&](const Terminal& s) { return s.rows() == before; })) << t.dump();
    t.send_key(Key::Tab);
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(2));
    EXPECT_EQ(t.mode_faults(), "");
}

} // namespace
