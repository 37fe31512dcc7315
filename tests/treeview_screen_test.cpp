// The tree view as a script uses it: the indented rows with their lines on the terminal, the tag
// of the picked item in the captured stream and the exit status naming the button.
#include "harness/harness.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "list_cases.h"
#include "screen_helpers.h"

using harness::ExitStatus;
using harness::Key;
using harness::Pos;
using harness::Terminal;

namespace {

// Five items over three levels; the statuses are given per item, t3 alone on by default.
std::vector<std::string> tree(std::vector<std::string> head = {},
                              std::vector<std::string> status = {"off", "off", "on", "off", "off"},
                              std::vector<std::string> depth = {"0", "1", "2", "1", "0"}) {
    // The options in head stay in front, so a case's own switches stand before --treeview on the
    // command line and the item arguments come last.
    std::vector<std::string> args = std::move(head);
    // After the box word come the prompt, then the height 12, the width 40 and the list height 5.
    // The list height equals the number of items here, so the whole tree fits on one page and no
    // test using it has to scroll.
    for (const char* word : {"--treeview", "Pick a node:", "12", "40", "5"})
        args.push_back(word);
    const char* const items[][2] = {
        {"t1", "root"}, {"t2", "child"}, {"t3", "grandchild"}, {"t4", "leaf"}, {"t5", "other"},
    };
    // Each item adds four arguments in a fixed order: tag, text, status, depth. status and depth
    // are read by the item's index without a length check, so a caller that passes its own vectors
    // must give five entries in each.
    for (std::size_t i = 0; i < std::size(items); ++i) {
        args.push_back(items[i][0]);
        args.push_back(items[i][1]);
        args.push_back(status[i]);
        args.push_back(depth[i]);
    }
    return args;
}

// The 12 x 40 box on a 24 x 80 screen sits at row 5, column 19. The list window starts at
// column 21 and its five rows are screen rows 8 to 12. The widest text is 10 columns and the
// deepest level 2, so the markers start 8 columns into the list window (screen column 29),
// the lines of a depth-2 item stand at columns 33 and 36 and its text at column 39.
TEST(TreeviewScreenTest, ThreeLevelsAreDrawnWithTheirLinesAndOneItemOn) {
    Terminal t;
    // Both t1 and t3 are given as on (in two spellings): only the first stays on. yes is not on,
    // and the depth x is 0.
    t.run_kestro(
        tree({"--title", "Tree"}, {"on", "off", "ON", "yes", "off"}, {"0", "1", "2", "x", " +1z"}));
    // The cells are read straight after this without a further wait, so the test first waits for a
    // button's label to be on the screen. ASSERT stops the test here, with the screen dumped,
    // instead of letting each later check fail on an undrawn box.
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // The left margin of 8 follows from the widest row: 4 columns of marker and blank, 2 levels of
    // 3 columns and 10 of text make 20, and half of the 36 - 20 left over is 8. The rows also show
    // how odd depths are read: x gives leaf no line, while " +1z" gives other one line, so a
    // leading blank, a plus sign and trailing letters do not stop the number.
    const std::vector<std::string> box = {
        "                   +----------------Tree------------------+",
        "                   | Pick a node:                         |",
        "                   |+------------------------------------+|",
        "                   ||        (*) root                    ||",
        "                   ||        ( ) |  child                ||",
        "                   ||        ( ) |  |  grandchild        ||",
        "                   ||        ( ) leaf                    ||",
        "                   ||        ( ) |  other                ||",
        "                   |+------------------------------------+|",
        "                   +--------------------------------------+",
        "                   |       <  OK  >    <Cancel>           |",
        "                   +--------------------------------------+",
    };
    // Both ends of the range count: rows 5 to 16 are the 12 lines of the box.
    EXPECT_EQ(t.rows(5, 16), box) << t.dump();
    // The expected rows above spell the lines as a plain |, so they cannot tell which character
    // was really drawn. This looks at the cell itself, the first line of the grandchild row.
    EXPECT_EQ(t.cell(10, 33).ch, U'\u2502') << "a line-drawing vertical line";
    // The current row: its marker in check_selected_color, its text in the selected colours.
    EXPECT_TRUE(colours_are(t.cell(8, 30), white, blue)) << t.dump();
    // Row 9 is not current yet, so its marker and its line have the unselected colours. The same
    // two cells are looked at again after Down, when they must have changed.
    EXPECT_TRUE(colours_are(t.cell(9, 30), black, white)) << t.dump();
    EXPECT_TRUE(colours_are(t.cell(9, 33), black, white)) << "a line in item_color" << t.dump();
    t.send_key(Key::Down);
    // The program redraws in its own time after a key, so the new colours are waited for. Reading
    // the cell directly could still see the old screen.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return colours_are(s.cell(9, 30), white, blue);
    })) << t.dump();
    EXPECT_TRUE(colours_are(t.cell(9, 33), white, blue)) << "the current row's line" << t.dump();
    // The highlight is now on t2 while the mark is still on t1, so the tag written tells which of
    // the two Enter reports.
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "t1") << "Enter does not pick the highlighted item";
    EXPECT_EQ(t.mode_faults(), "");
}

// Builds the argument list for the case tables from a case's options alone. tree itself has two
// more parameters, and default arguments are lost when a function is passed as a value, so this
// wrapper supplies them.
std::vector<std::string> t3_on(std::vector<std::string> head) {
    return tree(std::move(head));
}

// t3 is on; the highlight starts on t1.
INSTANTIATE_TEST_SUITE_P(
    TreeviewButtonsAndSeparatorsShapeTheResult, ListCaseTest,
    list_cases(
        {
            {"ok", {}, {Key::Enter}, ExitStatus::exited(0), "t3"},
            {"separate output adds no newline",
             {"--separate-output"},
             {Key::Enter},
             ExitStatus::exited(0),
             "t3"},
            {"last key", {"--last-key"}, {Key::Enter}, ExitStatus::exited(0), "t3 10 "},
            {"last key, separate output",
             {"--last-key", "--separate-output"},
             {Key::Enter},
             ExitStatus::exited(0),
             "t3\n10\n"},
            {"output separator before the tag",
             {"--output-separator", ","},
             {Key::Enter},
             ExitStatus::exited(0),
             ",t3"},
            {"output separator and last key",
             {"--output-separator", ",", "--last-key"},
             {Key::Enter},
             ExitStatus::exited(0),
             ",t3,10,"},
            {"extra", {"--extra-button"}, {Key::Tab, Key::Enter}, ExitStatus::exited(3), "t3"},
            {"cancel", {}, {Key::Tab, Key::Enter}, ExitStatus::exited(1), ""},
            {"escape", {}, {Key::Esc}, ExitStatus::exited(255), ""},
            {"help",
             {"--help-button"},
             {Key::BackTab, Key::Enter},
             ExitStatus::exited(2),
             "HELP t1"},
            {"help status",
             {"--help-button", "--help-status"},
             {Key::BackTab, Key::Enter},
             ExitStatus::exited(2),
             "HELP t1 t3"},
            {"help status, separate output",
             {"--help-button", "--help-status", "--separate-output"},
             {Key::BackTab, Key::Enter},
             ExitStatus::exited(2),
             "HELP t1\nt3"},
            {"help status, last key",
             {"--help-button", "--help-status", "--last-key"},
             {Key::BackTab, Key::Enter},
             ExitStatus::exited(2),
             "HELP t1 t3 10 "},
            {"no ok: enter on cancel",
             {"--no-ok"},
             {Key::Tab, Key::Enter},
             ExitStatus::exited(0),
             "t3"},
            {"no ok: ^D on the list has no button",
             {"--no-ok", "--visit-items"},
             {Ctrl{'d'}},
             ExitStatus::exited(255),
             ""},
        },
        t3_on),
    list_case_name);

// Highlight and mark are separate: arrows, digits and letters move the highlight, and a space
// moves the mark to it. Most cases therefore type a space after the move, so that the tag written
// shows where the highlight had got to. For example "C " after End starts on t5, wraps round to
// child and gives t2, upper case matching lower. "t " begins no text, so the highlight stays on t1
// and the space marks that. In the last case Tab leaves the list first, because c is also the
// first letter of child.
INSTANTIATE_TEST_SUITE_P(
    TreeviewSpaceAndKeysMoveTheMark, ListCaseTest,
    list_cases(
        {
            {"space moves the mark",
             {},
             {Key::Down, std::string(" "), Key::Enter},
             ExitStatus::exited(0),
             "t2"},
            {"the mark moves on and on",
             {},
             {Key::Down, std::string(" "), Key::Down, std::string(" "), Key::Enter},
             ExitStatus::exited(0),
             "t3"},
            {"space twice keeps it on",
             {},
             {Key::Down, std::string("  "), Key::Enter},
             ExitStatus::exited(0),
             "t2"},
            {"space on the item that is on",
             {},
             {std::string("3 "), Key::Enter},
             ExitStatus::exited(0),
             "t3"},
            {"moving alone keeps the old mark",
             {},
             {Key::End, Key::Enter},
             ExitStatus::exited(0),
             "t3"},
            {"end", {}, {Key::End, std::string(" "), Key::Enter}, ExitStatus::exited(0), "t5"},
            {"end then home",
             {},
             {Key::End, Key::Home, std::string(" "), Key::Enter},
             ExitStatus::exited(0),
             "t1"},
            {"hot key on the text",
             {},
             {std::string("l "), Key::Enter},
             ExitStatus::exited(0),
             "t4"},
            {"hot key wraps round",
             {},
             {Key::End, std::string("C "), Key::Enter},
             ExitStatus::exited(0),
             "t2"},
            {"tags are not searched",
             {},
             {std::string("t "), Key::Enter},
             ExitStatus::exited(0),
             "t1"},
            {"digit picks a page row",
             {},
             {std::string("2 "), Key::Enter},
             ExitStatus::exited(0),
             "t2"},
            {"digit beyond the page",
             {},
             {std::string("9 "), Key::Enter},
             ExitStatus::exited(0),
             "t1"},
            {"up on the first item",
             {},
             {Key::Up, std::string(" "), Key::Enter},
             ExitStatus::exited(0),
             "t1"},
            {"default item",
             {"--default-item", "t4"},
             {std::string(" "), Key::Enter},
             ExitStatus::exited(0),
             "t4"},
            {"visit items: a button's hot key",
             {"--visit-items"},
             {Key::Tab, std::string("c")},
             ExitStatus::exited(1),
             ""},
        },
        t3_on),
    list_case_name);

// With no item on, the highlight does not stand in for the mark: Down then Enter still exits 0
// with nothing written, and --last-key leaves the key code by itself. Help differs, since it names
// the highlighted item, so t1 appears there with no list of marked tags after it.
INSTANTIATE_TEST_SUITE_P(
    TreeviewNothingOnWritesNothing, ListCaseTest,
    list_cases({{"ok", {}, {Key::Down, Key::Enter}, ExitStatus::exited(0), ""},
                {"last key", {"--last-key"}, {Key::Enter}, ExitStatus::exited(0), "10 "},
                {"help status",
                 {"--help-button", "--help-status"},
                 {Key::BackTab, Key::Enter},
                 ExitStatus::exited(2),
                 "HELP t1"}},
               [](std::vector<std::string> head) {
                   // The five statuses match the five items; the depths keep their defaults.
                   return tree(std::move(head), {"off", "off", "off", "off", "off"});
               }),
    list_case_name);

// A tag with a blank is quoted in an OK result only under --quoted; under --help-status the
// help text is quoted whenever it needs it. Item help (code 4) leaves the program as Help.
INSTANTIATE_TEST_SUITE_P(
    TreeviewQuotingFollowsTheOptions, ListCaseTest,
    list_cases(
        {
            {"plain", {}, {Key::Enter}, ExitStatus::exited(0), "red apple"},
            {"quoted", {"--quoted"}, {Key::Enter}, ExitStatus::exited(0), "\"red apple\""},
            {"item help",
             {"--item-help", "--help-button"},
             {Key::BackTab, Key::Enter},
             ExitStatus::exited(2),
             "HELP a fruit"},
            {"item help with help status",
             {"--item-help", "--help-button", "--help-status"},
             {Key::BackTab, Key::Enter},
             ExitStatus::exited(2),
             "HELP \"a fruit\" red apple"},
            {"item help with help status, separate output",
             {"--item-help", "--help-button", "--help-status", "--separate-output"},
             {Key::BackTab, Key::Enter},
             ExitStatus::exited(2),
             "HELP a fruit\nred apple"},
        },
        [](std::vector<std::string> head) {
            // Under --item-help an item takes a fifth argument, its help text. The option is
            // looked for in the case's own switches so that the item gets the right number of
            // words; an extra word without the option would stand where the next item's tag
            // belongs.
            const bool help = std::find(head.begin(), head.end(), "--item-help") != head.end();
            // A tree of one item that is on, in a 10 x 40 box with a two-row list. The tag holds a
            // blank and the text does not, so quotes in a result come from the tag or from the
            // help text.
            for (const char* word :
                 {"--treeview", "Which?", "10", "40", "2", "red apple", "fruit", "on", "0"})
                head.push_back(word);
            if (help) head.push_back("a fruit");
            return head;
        }),
    list_case_name);

// Four characters that lead nowhere: z and # begin none of the texts, and 0 and 9 name no row of a
// five-row page. Each is tried in a fresh run, so that one character's bell cannot be taken for
// another's.
TEST(TreeviewScreenTest, UnmatchedCharactersRingTheBell) {
    for (const char* typed : {"z", "0", "9", "#"}) {
        Terminal t;
        t.run_kestro(tree());
        ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
        // The count is taken before typing and the wait asks for a higher one, so a bell rung
        // while the box was opening would not pass the test.
        const int bells = t.bells();
        t.type(typed);
        ASSERT_TRUE(t.wait_for([bells](const Terminal& s) { return s.bells() > bells; }))
            << typed << t.dump();
        // The result is still t3, which shows that the unmatched character left the marks as they
        // were.
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << typed;
        EXPECT_EQ(t.stderr_bytes(), "t3") << typed;
    }
}

// With --item-help each item has five arguments, the last being the line shown at the foot of the
// screen. That line has to change together with the highlight, and --visit-items puts the focus on
// the list so that the cursor can be checked as well.
TEST(TreeviewScreenTest, ItemHelpFollowsTheHighlight) {
    Terminal t;
    t.run_kestro({"--item-help", "--visit-items", "--treeview", "Pick:", "10", "40", "2", "a",
                  "Alpha", "off", "0", "help for a", "b", "Beta", "off", "1", "help for b"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // Rows count from 0, so 23 is the last row of the 24-row screen. The help text starts after
    // one blank.
    EXPECT_EQ(t.row(23), " help for a") << t.dump();
    t.send_key(Key::Down);
    ASSERT_TRUE(t.wait_for_text("help for b")) << t.dump();
    // The widest row takes 4 + 3 + 5 = 12 of the list's 36 columns, which leaves 12 on the left.
    // The list window starts at column 21, so the marker starts at 33 and its middle, where the
    // star would go, is 34. Row 10 is the list's second row, Beta.
    EXPECT_EQ(t.cursor(), (Pos{10, 34})) << "with the list focused the cursor is in the marker";
    // No item was on at the start, so b in the result comes from this space on the highlighted
    // row.
    t.type(" ");
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "b");
    EXPECT_EQ(t.mode_faults(), "");
}

// node1 .. node20, every second one a level deeper, on a five-row page.
std::vector<std::string> long_tree(std::vector<std::string> head) {
    // Twenty items on five rows give four pages, enough to scroll both ways. The words are
    // appended, so a case's options stay in front of --treeview here too.
    for (const char* word : {"--treeview", "Nodes", "12", "40", "5"})
        head.push_back(word);
    for (int k = 1; k <= 20; ++k) {
        head.push_back("n" + std::to_string(k));
        head.push_back("node" + std::to_string(k));
        head.push_back("off");
        // Even numbers get depth 1 and odd ones 0, so node8 has a line before it and node7 has
        // none. This lets a drawn page be checked for the right depth as well as the right text.
        head.push_back(k % 2 == 0 ? "1" : "0");
    }
    return head;
}

// The page shows rows 8 to 12; its bottom border (row 13) carries the down arrow and the
// position, the top border (row 7) the up arrow once the page has scrolled.
TEST(TreeviewScreenTest, ALongTreeScrolls) {
    Terminal t;
    t.run_kestro(long_tree({}));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // At the top of the tree nothing lies above the page, so the upper border is plain.
    EXPECT_EQ(t.row(7), "                   |+------------------------------------+|") << t.dump();
    // The percentage is the last row shown out of all the items: 5 of 20 is 25%. After the two
    // page downs below the last row is node11, and 11 of 20 is 55%.
    EXPECT_EQ(t.row(13), "                   |+---------------v(+)---------25%-----+|") << t.dump();
    // Page down moves the highlight on by the page's five rows, and the list scrolls just far
    // enough to show it on the bottom row: n1 to n6, then n6 to n11 with the page at n7 to n11.
    t.send_key(Key::PageDown);
    t.send_key(Key::PageDown);
    const std::vector<std::string> page = {
        "                   |+---------------^(-)-----------------+|",
        "                   ||           ( ) node7                ||",
        "                   ||           ( ) |  node8             ||",
        "                   ||           ( ) node9                ||",
        "                   ||           ( ) |  node10            ||",
        "                   ||           ( ) node11               ||",
        "                   |+---------------v(+)---------55%-----+|",
    };
    // Two keys were sent, so a page between them may be on the screen for a moment. Waiting for
    // the borders and rows as a whole lets just the final state through.
    ASSERT_TRUE(t.wait_for([&page](const Terminal& s) { return s.rows(7, 13) == page; }))
        << t.dump();
    // The widest row is 4 + 3 + 6 = 13 columns, so the markers start 11 columns into the list, at
    // 32, and column 33 is the middle of the marker.
    EXPECT_TRUE(colours_are(t.cell(12, 33), white, blue)) << "node11 on the bottom row";
    // From the bottom row, page up does not scroll yet. It takes the highlight from n11 to n7, the
    // top row of the same page, and the space marks it there.
    t.send_key(Key::PageUp);
    t.type(" ");
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "n7") << "page up goes to the page's first row first";
    EXPECT_EQ(t.mode_faults(), "");
}

// The tags follow from the moves. Two Downs reach n3 and a page of five leads to n8. End shows n16
// to n20, so the first page up goes to n16, the top row, and the second scrolls five further to
// n11. The default item n12 opens on the bottom row of n8 to n12, so the digit 1, which counts
// rows of the page and not items of the tree, finds n8.
INSTANTIATE_TEST_SUITE_P(
    TreeviewPagingKeysMoveThroughTheTree, ListCaseTest,
    list_cases(
        {
            {"page down from row 2",
             {},
             {Key::Down, Key::Down, Key::PageDown, std::string(" "), Key::Enter},
             ExitStatus::exited(0),
             "n8"},
            {"end", {}, {Key::End, std::string(" "), Key::Enter}, ExitStatus::exited(0), "n20"},
            {"down on the last item",
             {},
             {Key::End, Key::Down, std::string(" "), Key::Enter},
             ExitStatus::exited(0),
             "n20"},
            {"page up scrolls from the first row",
             {},
             {Key::End, Key::PageUp, Key::PageUp, std::string(" "), Key::Enter},
             ExitStatus::exited(0),
             "n11"},
            {"default item on the bottom row",
             {"--default-item", "n12"},
             {std::string("1 "), Key::Enter},
             ExitStatus::exited(0),
             "n8"},
        },
        long_tree),
    list_case_name);

// The mouse does here what the keys do elsewhere: a click on a row moves the highlight and the
// mark together, one on the border's arrow pages, and one on a button ends the dialog. The clicks
// have to go in this order, since paging moves node3 away from row 10.
TEST(TreeviewScreenTest, ClicksPickRowsPageAndEnd) {
    Terminal t;
    t.run_kestro(long_tree({}));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // A click on the third row marks node3, as space there would.
    ASSERT_TRUE(t.click(10, 40)) << "mouse reporting on";
    // The row text is waited for first; the colour check after it then reads a screen that already
    // has the click drawn.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return s.row(10) == "                   ||           (*) node3                ||";
    })) << t.dump();
    EXPECT_TRUE(colours_are(t.cell(10, 33), white, blue)) << t.dump();
    // A click on the current row keeps it on.
    ASSERT_TRUE(t.click(10, 40));
    // The down arrow's region pages down.
    ASSERT_TRUE(t.click(13, 37));
    // The first page ends at node5, so node8 can appear only after paging. The click before this,
    // at column 37, falls on the v(+) mark, which covers columns 36 to 39 of the bottom border.
    ASSERT_TRUE(t.wait_for_text("node8")) << t.dump();
    // The button is looked up on the screen instead of being given by fixed numbers. Three columns
    // into "<  OK  >" is the letter O, well inside the label.
    const Pos ok = t.find("<  OK  >");
    ASSERT_TRUE(t.click(ok.row, ok.col + 3));
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
    // The mark stays on n3 although the highlight has moved on and the page has scrolled.
    EXPECT_EQ(t.stderr_bytes(), "n3");
    EXPECT_EQ(t.mode_faults(), "");
}

// The list has five rows, 8 to 12, but a single item. Row 10 is therefore inside the list with no
// item under it: the click has to ring the bell and mark nothing, which the empty result confirms.
TEST(TreeviewScreenTest, AClickBelowTheLastItemRingsTheBell) {
    Terminal t;
    t.run_kestro({"--treeview", "Few", "12", "40", "5", "a", "one", "off", "0"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    const int bells = t.bells();
    ASSERT_TRUE(t.click(10, 40)) << "mouse reporting on";
    ASSERT_TRUE(t.wait_for([bells](const Terminal& s) { return s.bells() > bells; })) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

// Before the resize the mark is put on t2 and the highlight on t3, so that losing either one would
// show: the mark in the drawn rows and the result, the highlight in the colours.
TEST(TreeviewScreenTest, AResizeKeepsTheSizeStatesAndCurrentItem) {
    Terminal t;
    t.run_kestro(tree());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.send_key(Key::Down);
    t.type(" ");
    t.send_key(Key::Down);
    // This waits until the last Down has been drawn. Resizing earlier would mix the handling of
    // the keys with that of the new size, and a failure would not say which had gone wrong.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return colours_are(s.cell(10, 30), white, blue);
    })) << t.dump();
    t.resize(30, 100);
    // The box keeps its 12 x 40 and is centred again, at row 8, column 29.
    const std::vector<std::string> list = {
        "                             ||        ( ) root                    ||",
        "                             ||        (*) |  child                ||",
        "                             ||        ( ) |  |  grandchild        ||",
    };
    // The first list row lies three below the top of the box, so the box at row 8 puts root, child
    // and grandchild on rows 11 to 13. The markers move right by the same 10 columns as the box,
    // from 30 to 40 for their middle.
    ASSERT_TRUE(t.wait_for([&list](const Terminal& s) { return s.rows(11, 13) == list; }))
        << t.dump();
    EXPECT_TRUE(colours_are(t.cell(13, 40), white, blue)) << "grandchild still current";
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "t2");
    EXPECT_EQ(t.mode_faults(), "");
}

// Levels deeper than the list is wide stop at its right edge, a huge depth included, and a
// negative depth draws no lines; each row stays on its own line.
TEST(TreeviewScreenTest, DepthsBeyondTheEdgeStayOnTheirRow) {
    Terminal t;
    // Each item is still tag, text, status, depth, whatever the line breaks suggest: a at 0, b at
    // 11, c at a number too large for 32 bits, and d at -2. With a list of three rows, d starts
    // below the page.
    t.run_kestro({"--treeview", "Deep", "10",          "40",   "3",   "a",   "top",
                  "off",        "0",    "b",           "deep", "off", "11",  "c",
                  "deeper",     "off",  "99999999999", "d",    "up",  "off", "-2"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // The lines stand at list columns 4, 7 and so on up to 34, which makes eleven in a list 36
    // wide. The text of a depth-11 item would start at column 37, past the edge, so b shows lines
    // and no text, and c looks just the same.
    const std::vector<std::string> list = {
        "                   ||( ) top                             ||",
        "                   ||( ) |  |  |  |  |  |  |  |  |  |  | ||",
        "                   ||( ) |  |  |  |  |  |  |  |  |  |  | ||",
    };
    EXPECT_EQ(t.rows(9, 11), list) << t.dump();
    t.send_key(Key::End);
    // d comes into view only once End has scrolled the list. Its text follows the marker directly,
    // so the negative depth counts as no indentation.
    ASSERT_TRUE(t.wait_for_text("( ) up ")) << t.dump();
    t.type(" ");
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "d");
    EXPECT_EQ(t.mode_faults(), "");
}

// A tree without items still opens and its buttons keep their exit codes. Down and space have
// nothing to act on, and Enter then exits 0 with no output. Help exits 2, and with no highlighted
// item to name even the word HELP is left out.
INSTANTIATE_TEST_SUITE_P(
    TreeviewAnEmptyTreeWritesNoTags, ListCaseTest,
    list_cases({{"ok", {}, {Key::Down, std::string(" "), Key::Enter}, ExitStatus::exited(0), ""},
                {"cancel", {}, {Key::Tab, Key::Enter}, ExitStatus::exited(1), ""},
                {"help",
                 {"--help-button", "--help-status"},
                 {Key::BackTab, Key::Enter},
                 ExitStatus::exited(2),
                 ""}},
               [](std::vector<std::string> head) {
                   // The arguments end at the list height, with no item after it.
                   for (const char* word : {"--treeview", "Nothing", "10", "40", "3"})
                       head.push_back(word);
                   return head;
               }),
    list_case_name);

// Under --no-items an item has three arguments, tag, status and depth, and the tag is drawn where
// the text would be. The letter search follows what is shown: b finds the tag blue here, while in
// a tree with texts a tag's first letter finds nothing.
TEST(TreeviewScreenTest, NoItemsShowsTheTagsAndFindsThem) {
    Terminal t;
    t.run_kestro({"--no-items", "--treeview", "Tags", "10", "40", "3", "red", "off", "0", "green",
                  "on", "1", "blue", "off", "1"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // The margin is worked out from the tags now: 4 + 3 + 5 for green is 12 columns, which leaves
    // 12 on each side.
    const std::vector<std::string> list = {
        "                   ||            ( ) red                 ||",
        "                   ||            (*) |  green            ||",
        "                   ||            ( ) |  blue             ||",
    };
    EXPECT_EQ(t.rows(9, 11), list) << t.dump();
    // b moves the highlight to blue, and the space takes the mark from green, so one tag is
    // written and not two.
    t.type("b ");
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "blue");
    EXPECT_EQ(t.mode_faults(), "");
}

// A text wider than the room left of the list's edge is cut there, the hot-key form included
// (it draws its first letter on top of the width it is given): nothing spills into the row
// below the last item.
TEST(TreeviewScreenTest, ALongTextIsCutAtTheListEdge) {
    // The same tree is drawn twice, with the hot-key letter and without it, since the first letter
    // is drawn separately in the first form. The cut has to come out the same in both.
    const std::vector<std::vector<std::string>> heads = {{}, {"--no-hot-list"}};
    for (const std::vector<std::string>& head : heads) {
        std::vector<std::string> args = head;
        for (const char* word :
             {"--treeview", "Long", "10", "40", "3", "a", "top", "off", "0", "b"})
            args.push_back(word);
        args.push_back(std::string(60, 'y'));
        args.push_back("on");
        args.push_back("1");
        Terminal t;
        t.run_kestro(args);
        ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
        // The rows are far wider than the list, so the markers start at its left edge and the
        // depth-1 text at list column 7, with 29 columns left of the edge.
        const Pos top = t.find("( ) top");
        ASSERT_EQ(top.col, 21) << t.dump();
        // The 7 columns before the text and the 29 letters fill the 36 columns exactly. The list
        // has three rows for two items, so the row below must be blank: any of the 60 letters that
        // ran over the edge would show up there.
        const std::vector<std::string> below = {
            "                   ||(*) |  " + std::string(29, 'y') + "||",
            "                   ||" + std::string(36, ' ') + "||",
        };
        EXPECT_EQ(t.rows(top.row + 1, top.row + 2), below) << t.dump();
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
        EXPECT_EQ(t.stderr_bytes(), "b");
        EXPECT_EQ(t.mode_faults(), "");
    }
}

// The trace goes to a file in the terminal's own home directory, and its options are passed
// through tree's head like any others.
TEST(TreeviewScreenTest, TraceListsTheArguments) {
    Terminal t;
    const std::string trace = t.home() + "/trace";
    t.run_kestro(tree({"--trace", trace, "--title", "T"}));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.send_key(Key::Enter);
    // The file is read after the program has ended, so nothing more can be written to it while it
    // is compared.
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    const std::string text = read_file(trace);
    // The block is looked for as one piece inside the text, so other lines may stand before or
    // after it, but the names, their order and the padding must match. The values come from tree:
    // 12, 40 and 5 are its size arguments, and llength is 5 for its five items, so adding an item
    // there changes this text.
    EXPECT_NE(text.find("# treeview args:\n"
                        "#         title = T\n"
                        "#       message = Pick a node:\n"
                        "#        height = 12\n"
                        "#         width = 40\n"
                        "#       lheight = 5\n"
                        "#       llength = 5\n"
                        "#          flag = 0\n"),
              std::string::npos)
        << text;
}

} // namespace
