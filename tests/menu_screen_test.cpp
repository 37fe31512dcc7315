// The menu and the input menu as a script uses them: the list on the terminal, the chosen tag in
// the captured stream and the exit status naming the button.
#include "harness/harness.h"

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

// The options in head go before the widget and its words. The function also serves as a
// ListCommand, but a call through that pointer can't use the default argument, so the case runner
// always passes a head.
std::vector<std::string> fruit_menu(std::vector<std::string> head = {}) {
    std::vector<std::string> args = std::move(head);
    const std::vector<std::string> menu = {
        "--menu", "Choose one:",     "12",     "40",   "4", "apple", "A red fruit",
        "banana", "Long and yellow", "cherry", "Small"};
    args.insert(args.end(), menu.begin(), menu.end());
    return args;
}

// item1 .. itemN with texts "Item number k".
std::vector<std::string> numbered_menu(int count, std::vector<std::string> head = {}) {
    std::vector<std::string> args = std::move(head);
    // A box of 17 x 40 with ten list rows, which is the page size that the paging cases count
    // with.
    for (const char* word : {"--menu", "Numbers", "17", "40", "10"})
        args.push_back(word);
    // Counting from 1 makes each name its own position, so paging results can be checked by
    // arithmetic. Two Downs reach item3 and a page of ten leads to item13. End shows item31 to
    // item40, so the first PageUp stops at item31, the top of that page, and only the second
    // scrolls on to item21.
    for (int k = 1; k <= count; ++k) {
        args.push_back("item" + std::to_string(k));
        args.push_back("Item number " + std::to_string(k));
    }
    return args;
}

// The 12 x 40 box on a 24 x 80 screen sits at row 5, column 19; its list rows are 8 to 12.
TEST(MenuScreenTest, TheListIsDrawnAndDownEnterChoosesTheNextTag) {
    Terminal t;
    t.run_kestro(fruit_menu({"--title", "Pick"}));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // The strings stand for rows 5 to 16, both ends included, and their 19 leading blanks pin the
    // box's column. The command asks for a list height of 4, yet the box of 12 rows shows five
    // list rows.
    const std::vector<std::string> box = {
        "                   +----------------Pick------------------+",
        "                   | Choose one:                          |",
        "                   | +----------------------------------+ |",
        "                   | |     apple   A red fruit          | |",
        "                   | |     banana  Long and yellow      | |",
        "                   | |     cherry  Small                | |",
        "                   | |                                  | |",
        "                   | |                                  | |",
        "                   | +----------------------------------+ |",
        "                   +--------------------------------------+",
        "                   |       <  OK  >    <Cancel>           |",
        "                   +--------------------------------------+",
    };
    EXPECT_EQ(t.rows(5, 16), box) << t.dump();
    // The current item is drawn in item_selected_color (white on blue by default).
    EXPECT_TRUE(colours_are(t.cell(8, 35), white, blue)) << "apple's text highlighted";
    t.send_key(Key::Down);
    // Waiting for the new highlight proves that it moved on the screen; the tag printed at the end
    // would not show that. Column 35 is where the texts begin: the tags start at column 27, the
    // widest, banana, takes six columns, and two blanks follow. The tag cells have a selected
    // colour of their own, so a check there would need other colours.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return colours_are(s.cell(9, 35), white, blue);
    })) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "banana");
    EXPECT_EQ(t.mode_faults(), "");
}

// Several rows prove something only through where the highlight starts. End puts it on cherry, so
// "a" can reach apple only by wrapping. With --no-hot-list "c" must leave it on apple, and a 9
// must do so because the list has three items. No tag begins with "l", so under --no-tags the
// match has to come from "Long and yellow". Tab steps forward from OK, and BackTab goes back round
// to the last button, Help. The output separator shows up only once --last-key adds a second
// field, and it then follows the last field as well.
INSTANTIATE_TEST_SUITE_P(
    MenuButtonsHotKeysAndQuotingDecideTheResult, ListCaseTest,
    list_cases(
        {
            {"enter on the first item", {}, {Key::Enter}, ExitStatus::exited(0), "apple"},
            {"cancel", {}, {Key::Tab, Key::Enter}, ExitStatus::exited(1), ""},
            {"escape", {}, {Key::Esc}, ExitStatus::exited(255), ""},
            {"hot key", {}, {std::string("c"), Key::Enter}, ExitStatus::exited(0), "cherry"},
            {"hot key in capitals",
             {},
             {std::string("B"), Key::Enter},
             ExitStatus::exited(0),
             "banana"},
            {"hot key wraps to the top",
             {},
             {Key::End, std::string("a"), Key::Enter},
             ExitStatus::exited(0),
             "apple"},
            {"digit picks a page row",
             {},
             {std::string("3"), Key::Enter},
             ExitStatus::exited(0),
             "cherry"},
            {"digit beyond the page",
             {},
             {std::string("9"), Key::Enter},
             ExitStatus::exited(0),
             "apple"},
            {"no hot list",
             {"--no-hot-list"},
             {std::string("c"), Key::Enter},
             ExitStatus::exited(0),
             "apple"},
            {"no tags searches the texts",
             {"--no-tags"},
             {std::string("l"), Key::Enter},
             ExitStatus::exited(0),
             "banana"},
            {"extra button",
             {"--extra-button"},
             {Key::Down, Key::Tab, Key::Enter},
             ExitStatus::exited(3),
             "banana"},
            {"help button",
             {"--help-button"},
             {Key::BackTab, Key::Enter},
             ExitStatus::exited(2),
             "HELP apple"},
            {"no-ok enter", {"--no-ok"}, {Key::Tab, Key::Enter}, ExitStatus::exited(0), "apple"},
            {"last key", {"--last-key"}, {Key::Enter}, ExitStatus::exited(0), "apple 10 "},
            {"output separator alone",
             {"--output-separator", ","},
             {Key::Enter},
             ExitStatus::exited(0),
             "apple"},
            {"last key after the output separator",
             {"--last-key", "--output-separator", ","},
             {Key::Enter},
             ExitStatus::exited(0),
             "apple,10,"},
        },
        fruit_menu),
    list_case_name);

// A tag with a blank is quoted under --quoted, with the quote --single-quoted picks.
INSTANTIATE_TEST_SUITE_P(
    MenuQuotedTagsUseTheChosenQuote, ListCaseTest,
    list_cases(
        {
            {"plain", {}, {Key::Enter}, ExitStatus::exited(0), "red apple"},
            {"quoted", {"--quoted"}, {Key::Enter}, ExitStatus::exited(0), "\"red apple\""},
            {"single quoted",
             {"--quoted", "--single-quoted"},
             {Key::Enter},
             ExitStatus::exited(0),
             "'red apple'"},
        },
        [](std::vector<std::string> head) {
            // The lambda must capture nothing, since list_cases takes a plain function pointer.
            // One item is enough: the blank in its tag is what calls for quotes, and the row
            // without options shows that the blank alone adds none.
            for (const char* word : {"--menu", "Which?", "10", "40", "2", "red apple", "fruit"})
                head.push_back(word);
            return head;
        }),
    list_case_name);

// Page keys on 40 items with a 10-row page.
INSTANTIATE_TEST_SUITE_P(
    MenuPagingKeysMoveThroughTheList, ListCaseTest,
    list_cases(
        {
            {"page down from row 2",
             {},
             {Key::Down, Key::Down, Key::PageDown, Key::Enter},
             ExitStatus::exited(0),
             "item13"},
            {"page down twice",
             {},
             {Key::PageDown, Key::PageDown, Key::Enter},
             ExitStatus::exited(0),
             "item21"},
            {"end", {}, {Key::End, Key::Enter}, ExitStatus::exited(0), "item40"},
            {"end then home",
             {},
             {Key::End, Key::Home, Key::Enter},
             ExitStatus::exited(0),
             "item1"},
            {"page up goes to the page's first row",
             {},
             {Key::End, Key::PageUp, Key::Enter},
             ExitStatus::exited(0),
             "item31"},
            {"page up then scrolls",
             {},
             {Key::End, Key::PageUp, Key::PageUp, Key::Enter},
             ExitStatus::exited(0),
             "item21"},
            {"up on the first item", {}, {Key::Up, Key::Enter}, ExitStatus::exited(0), "item1"},
            {"down on the last item",
             {},
             {Key::End, Key::Down, Key::Enter},
             ExitStatus::exited(0),
             "item40"},
            {"unknown default item",
             {"--default-item", "nothing"},
             {Key::Enter},
             ExitStatus::exited(0),
             "item1"},
        },
        [](std::vector<std::string> head) { return numbered_menu(40, std::move(head)); }),
    list_case_name);

// The 17 x 40 box sits at row 3; its ten list rows are screen rows 6 to 15.
TEST(MenuScreenTest, TheDefaultItemOpensOnTheBottomRow) {
    Terminal t;
    t.run_kestro(numbered_menu(40, {"--default-item", "item30"}));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // Checking the first and the last row pins the whole page: with item30 at the bottom of ten
    // rows, the top one must be item21.
    EXPECT_EQ(t.row(6), "                   | |      item21  Item number 21      | |") << t.dump();
    EXPECT_EQ(t.row(15), "                   | |      item30  Item number 30      | |") << t.dump();
    // The texts start at column 36 here, because the tags begin at column 28 and item30 is six
    // wide with two blanks after it.
    EXPECT_TRUE(colours_are(t.cell(15, 36), white, blue)) << "item30 highlighted";
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "item30");
    EXPECT_EQ(t.mode_faults(), "");
}

// Item help leaves the program as Help (2) unless KESTRO_ITEM_HELP names a status of its own.
TEST(MenuScreenTest, ItemHelpIsShownAndReturnedByTheHelpButton) {
    Terminal t;
    harness::RunOptions options;
    // A value other than the usual help status 2, so that the exit below can only come from the
    // variable.
    options.env = {{"KESTRO_ITEM_HELP", "6"}};
    t.run_kestro({"--item-help", "--help-button", "--menu", "Pick:", "12", "40", "4", "one",
                  "First", "help for one", "two", "Second", "help for two"},
                 options);
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // Row 23 is the last of the 24 screen rows, and the help text is set one blank in from its
    // edge.
    EXPECT_EQ(t.row(23), " help for one") << t.dump();
    t.send_key(Key::Down);
    // The second help text appears only once the highlight has moved, so this wait confirms that
    // Down was handled before the buttons are used.
    ASSERT_TRUE(t.wait_for_text("help for two")) << t.dump();
    t.send_key(Key::BackTab);
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(6));
    // With --item-help the word after HELP is the item's help text and not its tag.
    EXPECT_EQ(t.stderr_bytes(), "HELP help for two");
    EXPECT_EQ(t.mode_faults(), "");
}

// The same list and keys as in the test before, but without the environment variable, so the
// status is the plain 2, and with --help-tags, so that "two" is returned where "help for two" was.
TEST(MenuScreenTest, HelpTagsReturnTheTagInsteadOfTheItemHelp) {
    Terminal t;
    t.run_kestro({"--item-help", "--help-tags", "--help-button", "--menu", "Pick:", "12", "40", "4",
                  "one", "First", "help for one", "two", "Second", "help for two"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.send_key(Key::Down);
    ASSERT_TRUE(t.wait_for_text("help for two")) << t.dump();
    t.send_key(Key::BackTab);
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(2));
    EXPECT_EQ(t.stderr_bytes(), "HELP two");
    EXPECT_EQ(t.mode_faults(), "");
}

// Under --no-items each group is a tag alone, shown centred as the one cell.
TEST(MenuScreenTest, NoItemsShowsAndReturnsTheTagsAlone) {
    Terminal t;
    // Each of the last three words is an item of its own, where other menus take them in pairs.
    t.run_kestro({"--no-items", "--menu", "Colour:", "12", "40", "4", "red", "green", "blue"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    const std::vector<std::string> list = {
        "                   | |             red                  | |",
        "                   | |             green                | |",
        "                   | |             blue                 | |",
        "                   | |                                  | |",
    };
    // All three tags start at column 35, so the column as a whole is centred by its widest tag,
    // green, and not each tag by itself.
    EXPECT_EQ(t.rows(8, 11), list) << t.dump();
    // Only blue begins with b, so one key moves the highlight two rows down.
    t.type("b");
    // The lone cell is a tag, so the current one is drawn in tag_selected_color.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        // Column 36 is the second letter of the tag. The expected pair is yellow on blue, unlike
        // the white on blue of an item's text.
        return colours_are(s.cell(10, 36), yellow, blue);
    })) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "blue");
    EXPECT_EQ(t.mode_faults(), "");
}

// The texts a|bb|c, aaa|b|cc and x become three nine-column rows whose cells line up.
TEST(MenuScreenTest, ColumnSeparatorLinesUpTheItemTexts) {
    Terminal t;
    t.run_kestro({"--column-separator", "|", "--menu", "Table:", "12", "40", "4", "t1", "a|bb|c",
                  "t2", "aaa|b|cc", "t3", "x"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // Each column is as wide as its widest cell, with one blank between columns: aaa gives 3, bb
    // gives 2 and cc gives 2, so 3 + 1 + 2 + 1 + 2 makes nine. A text with fewer cells, such as x,
    // leaves the rest blank.
    const std::vector<std::string> list = {
        "                   | |          t1  a   bb c            | |",
        "                   | |          t2  aaa b  cc           | |",
        "                   | |          t3  x                   | |",
    };
    EXPECT_EQ(t.rows(8, 10), list) << t.dump();
    t.send_key(Key::Down);
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // The separator shapes only what is shown; the result is still the tag.
    EXPECT_EQ(t.stderr_bytes(), "t2");
    EXPECT_EQ(t.mode_faults(), "");
}

// The list's ten rows are screen rows 6 to 15 under its border on row 5; the bottom border (row
// 16) carries the down arrow at columns 26 to 29 and the position. The list's click region
// reaches one row below that border; a click there, past the shown items, only beeps. (A click on
// an arrow pages, as in the other lists.)
TEST(MenuScreenTest, AClickBelowTheListLeavesTheHighlight) {
    Terminal t;
    t.run_kestro(numbered_menu(40));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    EXPECT_EQ(t.row(5), "                   | +----------------------------------+ |") << t.dump();
    // The position reads 25% because the ten rows on show end at item10 of 40.
    EXPECT_EQ(t.row(16), "                   | +----v(+)------------------25%-----+ |") << t.dump();
    // Taken before the click, so that only a ring that comes after it counts.
    const int bells = t.bells();
    // Row 17 is the one just below the border, and column 40 keeps clear of the arrow at columns
    // 26 to 29.
    ASSERT_TRUE(t.click(17, 40)) << "mouse reporting on";
    // The click is meant to change nothing on the screen, so the bell is the sign that it has been
    // handled. Without this wait the checks below could pass simply because they ran too early.
    ASSERT_TRUE(t.wait_for([bells](const Terminal& s) { return s.bells() > bells; })) << t.dump();
    EXPECT_TRUE(colours_are(t.cell(6, 36), white, blue)) << t.dump();
    // The highlight alone would not rule out paging, since another item could be lit in the same
    // row; the text shows that item1 is still at the top.
    EXPECT_EQ(t.row(6), "                   | |      item1   Item number 1       | |") << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "item1");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(MenuScreenTest, MouseClicksPickAnItemAndAButton) {
    Terminal t;
    t.run_kestro(fruit_menu());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // Row 10 is cherry and column 30 lies within its tag, while the highlight is checked over at
    // the text: a click anywhere on the tag lights the row. It does not end the run, which goes on
    // until the button is clicked.
    ASSERT_TRUE(t.click(10, 30)) << "mouse reporting on";
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return colours_are(s.cell(10, 35), white, blue);
    })) << t.dump();
    const Pos ok = t.find("<  OK  >");
    // Three columns past the opening bracket is the O of OK. The button is looked up on the
    // screen, so this click does not depend on the box's layout.
    ASSERT_TRUE(t.click(ok.row, ok.col + 3));
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), "cherry");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(MenuScreenTest, AResizeKeepsTheCurrentItem) {
    Terminal t;
    t.run_kestro(fruit_menu());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.send_key(Key::Down);
    // The highlight must have left the first item before the resize, or the test could not tell a
    // kept item from a reset one.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return colours_are(s.cell(9, 35), white, blue);
    })) << t.dump();
    t.resize(30, 100);
    // The box grows by the screen's growth (to 18 x 60) and is centred again.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        // The screen grows by 6 rows and 20 columns. The box keeps its corner at row 5, column 19,
        // so banana stays on row 9, but the list is 20 columns wider and its centred content moves
        // right by half of that, from column 27 to 37.
        return s.find("banana") == Pos{9, 37};
    })) << t.dump();
    // The text still starts eight columns after its tag: 27 and 35 before, 37 and 45 now.
    EXPECT_TRUE(colours_are(t.cell(9, 45), white, blue)) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "banana");
    EXPECT_EQ(t.mode_faults(), "");
}

// The items are pairs of a tag and a text, and the text is the part that a rename edits.
std::vector<std::string> input_menu(std::vector<std::string> head) {
    for (const char* word : {"--inputmenu", "Rename:", "16", "40", "6", "k1", "old", "k2", "other"})
        head.push_back(word);
    return head;
}

// Each item is a three-row cell; the eight list rows hold two cells and two blank rows.
TEST(MenuScreenTest, TheInputMenuRenamesTheCurrentItem) {
    Terminal t;
    t.run_kestro(input_menu({}), quick_escape());
    ASSERT_TRUE(t.wait_for_text("<Rename>")) << t.dump();
    const std::vector<std::string> list = {
        "                   | +----------------------------------+ |",
        "                   | |    +---------------------------+ | |",
        "                   | |k1  |old                        | | |",
        "                   | |    +---------------------------+ | |",
        "                   | |    +---------------------------+ | |",
        "                   | |k2  |other                      | | |",
        "                   | |    +---------------------------+ | |",
        "                   | |                                  | |",
        "                   | |                                  | |",
        "                   | +----------------------------------+ |",
    };
    // Rows 5 to 14 are the list with both of its borders.
    EXPECT_EQ(t.rows(5, 14), list) << t.dump();
    // Down moves by a whole item, from k1 to k2, although each takes three screen rows.
    t.send_key(Key::Down);
    t.send_key(Key::Tab); // OK -> Rename
    // This Enter presses Rename, which opens the text for editing in place and does not end the
    // run.
    t.send_key(Key::Enter);
    // The cursor starts in front of the old text, so typing adds to it and does not replace it:
    // other becomes xother.
    t.type("x");
    ASSERT_TRUE(t.wait_for_text("xother")) << t.dump();
    // The second Enter accepts the edit and ends the run. The status is 3, the same as the extra
    // button's, and the result carries both the tag and the new text.
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(3)) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), "RENAMED k2 xother");
    EXPECT_EQ(t.mode_faults(), "");
}

// Escape has two meanings, and this test pins the inner one: during a rename it drops the edit and
// returns to the list, where in the plain menu it ends the run with 255.
TEST(MenuScreenTest, EscapeAbandonsARenameAndOkReturnsTheTag) {
    Terminal t;
    t.run_kestro(input_menu({}), quick_escape());
    ASSERT_TRUE(t.wait_for_text("<Rename>")) << t.dump();
    t.send_key(Key::Tab);
    t.send_key(Key::Enter);
    t.type("zz");
    ASSERT_TRUE(t.wait_for_text("zzold")) << t.dump();
    t.send_key(Key::Esc);
    // The next key must wait until the edit is gone. A terminal sends BackTab as a sequence that
    // begins with the escape character, so keys sent right behind a lone Esc could also be read
    // together with it.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return !s.contains("zzold"); })) << t.dump();
    t.send_key(Key::BackTab); // Rename -> OK
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
    // Just the tag, with no RENAMED in front and no trace of the zz that was typed.
    EXPECT_EQ(t.stderr_bytes(), "k1");
    EXPECT_EQ(t.mode_faults(), "");
}

// A list height near the largest int is a box as tall as the screen allows, in every list widget.
TEST(MenuScreenTest, AHugeListHeightStillOpensTheBox) {
    // 2147483647 is the largest 32-bit int, so adding even one border row to it before limiting it
    // to the screen would overflow.
    const std::vector<std::vector<std::string>> widgets = {
        {"--menu", "Pick:", "0", "0", "2147483647", "a", "apple"},
        {"--inputmenu", "Pick:", "0", "0", "2147483647", "a", "apple"},
        {"--treeview", "Pick:", "0", "0", "2147483647", "a", "apple", "on", "0"},
        {"--buildlist", "Pick:", "0", "0", "2147483647", "a", "apple", "on"},
    };
    for (const auto& args : widgets) {
        // A fresh terminal for each widget, so no text or output is left over from the one before.
        Terminal t;
        t.run_kestro(args);
        // One test covers all four widgets, so the messages carry args[0] to tell which one
        // failed. A widget that does not open ends the whole test, and those after it are not
        // tried.
        ASSERT_TRUE(t.wait_for_text("apple")) << args[0] << t.stderr_bytes() << t.dump();
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << args[0] << t.dump();
        // The menus return the highlighted tag, while the tree view and the build list return a
        // because it starts on.
        EXPECT_EQ(t.stderr_bytes(), "a") << args[0];
        EXPECT_EQ(t.mode_faults(), "") << args[0];
    }
}

} // namespace
