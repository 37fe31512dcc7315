// The check list and the radio list as a script uses them: the markers on the terminal, the tags
// of the items that are on in the captured stream and the exit status naming the button.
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

// apple and cherry start on. The 12 x 40 box sits at row 5, column 19; its list rows are 8 to
// 12, the markers at columns 25 to 27.
std::vector<std::string> fruit_list(std::vector<std::string> head = {},
                                    const char* widget = "--checklist") {
    // The options in head stay in front of the widget's own words, so one list can be run under
    // many options. The vector is taken by value and moved, which spares a copy when the caller
    // passes a temporary.
    std::vector<std::string> args = std::move(head);
    // After the prompt come height 12, width 40 and list height 4, then three words for each item:
    // tag, text and state. The capital "ON" of cherry makes each run check that case is ignored.
    const std::vector<std::string> list = {
        widget,   "Choose some:",    "12",  "40",     "4",     "apple", "A red fruit", "on",
        "banana", "Long and yellow", "off", "cherry", "Small", "ON"};
    args.insert(args.end(), list.begin(), list.end());
    return args;
}

// The same items with the same two marked on, so the radio list must choose between apple and
// cherry. Having only head as a parameter, it can be handed to list_cases directly.
std::vector<std::string> fruit_radio(std::vector<std::string> head = {}) {
    return fruit_list(std::move(head), "--radiolist");
}

// item1 .. itemN with texts "Item number k", all off; the 17 x 40 box shows ten rows.
std::vector<std::string> numbered_list(int count, std::vector<std::string> head = {}) {
    // As in fruit_list, the options come first and the words of the widget follow, which lets a
    // test add --default-item without building the list itself.
    std::vector<std::string> args = std::move(head);
    for (const char* word : {"--checklist", "Numbers", "17", "40", "10"})
        args.push_back(word);
    // Counting from 1 makes the number in a tag equal to its position, so the percentages on the
    // border can be worked out from the tag: item11 of 40 is 27%.
    for (int k = 1; k <= count; ++k) {
        args.push_back("item" + std::to_string(k));
        args.push_back("Item number " + std::to_string(k));
        args.push_back("off");
    }
    return args;
}

// A row's marker is drawn in check_selected_color on the current row, else check_color.
bool marker_is_current(const Terminal& t, int row) {
    // Column 26 is the middle of the marker in the fruit lists only. The numbered list is laid out
    // one column further right, and its test looks at column 27 instead. Bold is required along
    // with the colours.
    return colours_are(t.cell(row, 26), white, blue) && t.cell(row, 26).bold;
}

// Follows one item through off, on and off again, checking the drawn marker, its highlight and the
// cursor at each stage. The tags written at the end must agree with the last state shown.
TEST(ChecklistScreenTest, TheListShowsMarkersAndSpaceTogglesTheCurrentItem) {
    Terminal t;
    // --visit-items gives the list the focus at the start, which is what puts the cursor into a
    // marker instead of on a button.
    t.run_kestro(fruit_list({"--title", "Pick", "--visit-items"}));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    const std::vector<std::string> box = {
        "                   +----------------Pick------------------+",
        "                   | Choose some:                         |",
        "                   | +----------------------------------+ |",
        "                   | |   [*] apple   A red fruit        | |",
        "                   | |   [ ] banana  Long and yellow    | |",
        "                   | |   [*] cherry  Small              | |",
        "                   | |                                  | |",
        "                   | |                                  | |",
        "                   | +----------------------------------+ |",
        "                   +--------------------------------------+",
        "                   |       <  OK  >    <Cancel>           |",
        "                   +--------------------------------------+",
    };
    // Both row numbers are included: 5 to 16 are the 12 rows of the box.
    EXPECT_EQ(t.rows(5, 16), box) << t.dump();
    EXPECT_TRUE(marker_is_current(t, 8)) << t.dump();
    EXPECT_FALSE(marker_is_current(t, 9)) << t.dump();
    // With the list focused the cursor sits inside the current marker.
    EXPECT_EQ(t.cursor(), (Pos{8, 26}));
    // Moving alone changes no state; the space that follows acts on the row the move arrived at.
    t.send_key(Key::Down);
    t.type(" ");
    // Waits for the complete row, so the marker must change without disturbing the tag and the
    // text beside it.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return s.row(9) == "                   | |   [*] banana  Long and yellow    | |";
    })) << t.dump();
    EXPECT_TRUE(marker_is_current(t, 9)) << t.dump();
    EXPECT_EQ(t.cursor(), (Pos{9, 26}));
    // A second space on the same row undoes the first, which leaves the states as they were given.
    t.type(" ");
    ASSERT_TRUE(t.wait_for_text("[ ] banana")) << t.dump();
    // Enter pressed in the list, with no button focused, still accepts with status 0.
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // Only tags are written, with one blank between them and no newline at the end.
    EXPECT_EQ(t.stderr_bytes(), "apple cherry");
    EXPECT_EQ(t.mode_faults(), "");
}

// A named string rather than a key constant, since the space is typed as a character; the tables
// below use it as one step among the keys.
const std::string space = " ";

// Apple and cherry start on, so the result tells which item a space reached. "2" goes to banana
// and adds it; "9" has no row here, the current item stays apple and the space removes it. "A"
// typed on cherry wraps round to apple. HELP is followed by the current item, then with
// --help-status by the tags that are on, hence "HELP apple apple cherry". A given separator stands
// before each tag, but after each under --separate-output. --last-key adds 10, the line feed code
// that Enter sends.
INSTANTIATE_TEST_SUITE_P(
    ChecklistKeysButtonsAndSeparatorsDecideTheResult, ListCaseTest,
    list_cases(
        {
            {"ok keeps the states given", {}, {Key::Enter}, ExitStatus::exited(0), "apple cherry"},
            {"space switches the current item off",
             {},
             {space, Key::Enter},
             ExitStatus::exited(0),
             "cherry"},
            {"results follow the list order",
             {},
             {Key::Down, space, Key::Enter},
             ExitStatus::exited(0),
             "apple banana cherry"},
            {"cancel", {}, {Key::Tab, Key::Enter}, ExitStatus::exited(1), ""},
            {"escape", {}, {Key::Esc}, ExitStatus::exited(255), ""},
            {"extra button",
             {"--extra-button"},
             {Key::Tab, Key::Enter},
             ExitStatus::exited(3),
             "apple cherry"},
            {"help button",
             {"--help-button"},
             {Key::Down, Key::BackTab, Key::Enter},
             ExitStatus::exited(2),
             "HELP banana"},
            {"help status adds the tags",
             {"--help-button", "--help-status"},
             {Key::BackTab, Key::Enter},
             ExitStatus::exited(2),
             "HELP apple apple cherry"},
            {"help status on separate lines",
             {"--separate-output", "--help-button", "--help-status"},
             {Key::BackTab, Key::Enter},
             ExitStatus::exited(2),
             "HELP apple\napple\ncherry\n"},
            {"separate output",
             {"--separate-output"},
             {Key::Enter},
             ExitStatus::exited(0),
             "apple\ncherry\n"},
            {"output separator",
             {"--output-separator", ","},
             {Key::Enter},
             ExitStatus::exited(0),
             ",apple,cherry"},
            {"output separator on separate lines",
             {"--separate-output", "--output-separator", ","},
             {Key::Enter},
             ExitStatus::exited(0),
             "apple,cherry,"},
            {"last key", {"--last-key"}, {Key::Enter}, ExitStatus::exited(0), "apple cherry 10"},
            {"last key on separate lines",
             {"--last-key", "--separate-output"},
             {Key::Enter},
             ExitStatus::exited(0),
             "apple\ncherry\n10\n"},
            {"nothing on", {}, {space, Key::End, space, Key::Enter}, ExitStatus::exited(0), ""},
            {"hot key", {}, {std::string("c"), space, Key::Enter}, ExitStatus::exited(0), "apple"},
            {"hot key in capitals wraps",
             {},
             {Key::End, std::string("A"), space, Key::Enter},
             ExitStatus::exited(0),
             "cherry"},
            {"digit moves without toggling",
             {},
             {std::string("2"), space, Key::Enter},
             ExitStatus::exited(0),
             "apple banana cherry"},
            {"digit beyond the page",
             {},
             {std::string("9"), space, Key::Enter},
             ExitStatus::exited(0),
             "cherry"},
            {"end", {}, {Key::End, space, Key::Enter}, ExitStatus::exited(0), "apple"},
            {"end then home",
             {},
             {Key::End, Key::Home, space, Key::Enter},
             ExitStatus::exited(0),
             "cherry"},
            {"no-ok enter on cancel",
             {"--no-ok"},
             {Key::Tab, Key::Enter},
             ExitStatus::exited(0),
             "apple cherry"},
            {"leave on the list under no-ok",
             {"--no-ok", "--visit-items"},
             {Ctrl{'d'}},
             ExitStatus::exited(255),
             ""},
        },
        [](std::vector<std::string> head) { return fruit_list(std::move(head)); }),
    list_case_name);

// Typing a letter that starts no tag, or 0, beeps and changes nothing.
TEST(ChecklistScreenTest, UnmatchedCharactersBeep) {
    // The bell is the only sign that such a key was read at all, since the screen does not change.
    Terminal t;
    t.run_kestro(fruit_list());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.type("z");
    // The count of bells adds up over the run. Waiting for exactly one before the next key is
    // typed ties each beep to its own character.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return s.bells() == 1; })) << t.dump();
    // Digits choose rows from 1, as the "2" case of the table shows, so 0 has no row to go to.
    t.type("0");
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return s.bells() == 2; })) << t.dump();
    // The first row is still the current one, and the result below shows that no state changed
    // either.
    EXPECT_TRUE(marker_is_current(t, 8)) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "apple cherry");
}

// Only the word "on", in any case, switches an item on.
TEST(ChecklistScreenTest, OnlyOnInAnyCaseStartsAnItemOn) {
    Terminal t;
    // Words such as "yes" and "1" are not an error; they leave the item off. Of the four states
    // "On", "yes", "1" and "oN", the first and the last count, so a and d are written.
    t.run_kestro({"--checklist", "States", "0", "0", "0", "a", "x", "On", "b", "x", "yes", "c", "x",
                  "1", "d", "x", "oN"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "a d");
}

// Under --no-items a group is the tag and its status; the tags stand alone, centred.
TEST(ChecklistScreenTest, NoItemsShowsTheTagsAlone) {
    // With two words for each item instead of three, a program still reading three would take "on"
    // for a text and the next tag for a state, and the rows below would not match.
    Terminal t;
    t.run_kestro({"--no-items", "--checklist", "Colour:", "10", "40", "3", "red", "on", "green",
                  "off", "blue", "on"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    const std::vector<std::string> list = {
        "                   | |           [*] red                | |",
        "                   | |           [ ] green              | |",
        "                   | |           [*] blue               | |",
    };
    // The prompt is shorter than the space left for it and the tags have no text beside them, so
    // the three rows are drawn near the middle with their markers in one column.
    EXPECT_EQ(t.rows(9, 11), list) << t.dump();
    // "g" moves to green by its first letter and the space then switches it on, sent as one string
    // but handled as two keys.
    t.type("g ");
    ASSERT_TRUE(t.wait_for_text("[*] green")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // Green was switched on last but is written between the other two: the results follow the
    // order of the list.
    EXPECT_EQ(t.stderr_bytes(), "red green blue");
}

// A check-list tag that a shell would split is quoted even without --quoted, except on lines of
// its own; a radio-list tag is quoted only with --quoted.
TEST(ChecklistScreenTest, TagsAreQuotedAsEachListNeeds) {
    // One widget with its options and the exact text expected on standard error. The items are the
    // same in each case: "red apple", which holds a blank, and "pear", which needs no quotes.
    struct QuoteCase {
        const char* widget;
        std::vector<std::string> head;
        const char* result;
    };
    const QuoteCase cases[] = {
        {"--checklist", {}, "\"red apple\" pear"},
        {"--checklist", {"--quoted"}, "\"red apple\" pear"},
        {"--checklist", {"--single-quoted"}, "'red apple' pear"},
        {"--checklist", {"--separate-output"}, "red apple\npear\n"},
        {"--checklist", {"--separate-output", "--quoted"}, "\"red apple\"\npear\n"},
        {"--radiolist", {}, "red apple"},
        {"--radiolist", {"--quoted"}, "\"red apple\""},
    };
    for (const QuoteCase& c : cases) {
        // Starts from a copy of the options so that the table stays constant, and the item words
        // are added behind them.
        std::vector<std::string> args = c.head;
        for (const char* word :
             {"Which?", "10", "40", "2", "red apple", "fruit", "on", "pear", "fruit", "on"})
            args.push_back(word);
        // The loop above has just added ten words, so ten before the end is the place between the
        // options and the prompt. {"--quoted"} becomes --quoted --checklist Which? 10 40 and so
        // on. The number must be changed together with that word list.
        args.insert(args.end() - 10, c.widget);
        // A new terminal for each case keeps the output of one run out of the next comparison.
        Terminal t;
        t.run_kestro(args);
        ASSERT_TRUE(t.wait_for_text("<Cancel>")) << c.widget << t.dump();
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << c.widget << t.dump();
        // Both items are given as on. The check list writes the two of them, the radio list only
        // the first, so its results name no pear.
        EXPECT_EQ(t.stderr_bytes(), c.result)
            << c.widget << " " << ::testing::PrintToString(c.head);
    }
}

// apple and cherry are both given as on: the radio list keeps the first.
TEST(ChecklistScreenTest, TheRadioListKeepsOneItemOn) {
    // Checks the drawn marks, which the results alone can't show: one item at most may carry the
    // mark at any stage.
    Terminal t;
    t.run_kestro(fruit_radio());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    const std::vector<std::string> list = {
        "                   | |   (*) apple   A red fruit        | |",
        "                   | |   ( ) banana  Long and yellow    | |",
        "                   | |   ( ) cherry  Small              | |",
    };
    // Cherry's "ON" was dropped when the list was built, before any key was pressed, so its row
    // starts unmarked.
    EXPECT_EQ(t.rows(8, 10), list) << t.dump();
    t.type(" "); // apple is on and stays on
    t.send_key(Key::Down);
    // The second Down reaches cherry, two rows below apple.
    t.send_key(Key::Down);
    t.type(" ");
    ASSERT_TRUE(t.wait_for_text("(*) cherry")) << t.dump();
    // Marking cherry must also take the mark from apple, a row that was not the current one and
    // still has to be redrawn.
    EXPECT_EQ(t.row(8), "                   | |   ( ) apple   A red fruit        | |") << t.dump();
    // Space on the marked item does not clear it as it would in a check list, so cherry is still
    // the result.
    t.type(" ");
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "cherry");
    EXPECT_EQ(t.mode_faults(), "");
}

// The current row and the marked item are separate things. In the help case End moves to cherry
// while the mark stays on apple, so HELP names cherry as the current item and apple as the one
// that is on. Pressing space twice on apple leaves it on, where a check list would have gone off
// and on again. fruit_radio is passed by name; fruit_list needs a lambda above because its default
// second argument is not part of its function type.
INSTANTIATE_TEST_SUITE_P(
    ChecklistRadioListKeysDecideTheResult, ListCaseTest,
    list_cases(
        {
            {"the first item given as on", {}, {Key::Enter}, ExitStatus::exited(0), "apple"},
            {"toggling the item that is on keeps it",
             {},
             {space, space, Key::Enter},
             ExitStatus::exited(0),
             "apple"},
            {"toggling another moves the mark",
             {},
             {Key::Down, space, Key::Enter},
             ExitStatus::exited(0),
             "banana"},
            {"the mark moves on and on",
             {},
             {Key::Down, space, Key::Down, space, Key::Enter},
             ExitStatus::exited(0),
             "cherry"},
            {"help status",
             {"--help-button", "--help-status"},
             {Key::End, Key::BackTab, Key::Enter},
             ExitStatus::exited(2),
             "HELP cherry apple"},
            {"last key", {"--last-key"}, {Key::Enter}, ExitStatus::exited(0), "apple 10"},
        },
        fruit_radio),
    list_case_name);

// A click on a row does two things at once: it makes the row current and toggles it. The clicks
// use three different columns to show that the whole row responds, not just the marker.
TEST(ChecklistScreenTest, ClicksToggleRowsAndPressButtons) {
    Terminal t;
    t.run_kestro(fruit_list());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // Column 40 lies in banana's text, well to the right of its marker.
    ASSERT_TRUE(t.click(9, 40)) << "mouse reporting on";
    // The result of each click is waited for before the next one is sent, so every toggle is seen
    // on its own.
    ASSERT_TRUE(t.wait_for_text("[*] banana")) << t.dump();
    EXPECT_TRUE(marker_is_current(t, 9)) << t.dump();
    ASSERT_TRUE(t.click(9, 30)); // the current row toggles too
    ASSERT_TRUE(t.wait_for_text("[ ] banana")) << t.dump();
    // Column 23 is in the blank part to the left of cherry's marker, yet still inside the list.
    ASSERT_TRUE(t.click(10, 23));
    ASSERT_TRUE(t.wait_for_text("[ ] cherry")) << t.dump();
    // Below the last item the list region only beeps.
    ASSERT_TRUE(t.click(11, 30));
    // The items end at row 10 while the list region goes on to row 12. No earlier step of this
    // test should beep, so any bell at all comes from this click.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return s.bells() > 0; })) << t.dump();
    // The click below the items must not take the highlight from cherry, the last row that was
    // clicked.
    EXPECT_TRUE(marker_is_current(t, 10)) << t.dump();
    // The button is looked up on the screen, so the test does not depend on its column.
    const Pos ok = t.find("<  OK  >");
    ASSERT_TRUE(t.click(ok.row, ok.col + 3));
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
    // Banana was switched on and off again and cherry was switched off, which leaves apple alone.
    EXPECT_EQ(t.stderr_bytes(), "apple");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(ChecklistScreenTest, ClickingTheHelpButtonEndsWithHelp) {
    Terminal t;
    t.run_kestro(fruit_radio({"--help-button"}));
    ASSERT_TRUE(t.wait_for_text("< Help >")) << t.dump();
    const Pos help = t.find("< Help >");
    // Three columns in from the "<" is inside the word Help, not on the button's edge.
    ASSERT_TRUE(t.click(help.row, help.col + 3));
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(2)) << t.dump();
    // Without --help-status only the current item follows HELP, here the first row, as nothing
    // moved the highlight.
    EXPECT_EQ(t.stderr_bytes(), "HELP apple");
}

// The ten list rows are screen rows 6 to 15; the bottom border (row 16) carries the down arrow
// at columns 30 to 33 and the position from column 48.
TEST(ChecklistScreenTest, ALongListScrollsWithArrowsAndShowsThePosition) {
    // Forty items in ten rows give four pages, enough to scroll by one row, by a page and to the
    // end.
    Terminal t;
    t.run_kestro(numbered_list(40));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // Nothing is hidden above the first item, so the upper border carries no arrow.
    EXPECT_EQ(t.row(5), "                   | +----------------------------------+ |") << t.dump();
    EXPECT_EQ(t.row(6), "                   | |    [ ] item1   Item number 1     | |") << t.dump();
    // The position is the last visible item as a share of all: 10 of 40 is 25%.
    EXPECT_EQ(t.row(16), "                   | +--------v(+)--------------25%-----+ |") << t.dump();
    // Nine steps reach the bottom row and the tenth scrolls the list by one, so item11 is current
    // on row 15 and item1 has gone from the top.
    for (int i = 0; i < 10; ++i)
        t.send_key(Key::Down);
    t.type(" ");
    // The space was sent after all ten moves, so once its mark is seen on item11 the moves have
    // been handled as well.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return s.row(15) == "                   | |    [*] item11  Item number 11    | |";
    })) << t.dump();
    // Now item1 is hidden and the upper border must show its arrow, in the same column as the
    // lower one.
    EXPECT_EQ(t.row(5), "                   | +--------^(-)----------------------+ |") << t.dump();
    EXPECT_EQ(t.row(6), "                   | |    [ ] item2   Item number 2     | |") << t.dump();
    // 11 of 40 is 27.5, and the fraction is dropped.
    EXPECT_EQ(t.row(16), "                   | +--------v(+)--------------27%-----+ |") << t.dump();
    // A click on the down arrow pages down: item21 on the bottom row.
    ASSERT_TRUE(t.click(16, 31)) << "mouse reporting on";
    // A page of ten moves the bottom row from item11 to item21; 21 of 40 is 52.5, shown as 52%.
    ASSERT_TRUE(t.wait_for_text("52%")) << t.dump();
    EXPECT_TRUE(t.row(15).find("item21") != std::string::npos) << t.dump();
    t.send_key(Key::End);
    // End shows item31 to item40, so nothing is left below and the lower border loses its arrow.
    ASSERT_TRUE(t.wait_for_text("100%")) << t.dump();
    EXPECT_EQ(t.row(16), "                   | +--------------------------100%----+ |") << t.dump();
    t.send_key(Key::PageUp); // to the first row of the page
    t.send_key(Key::PageUp); // then a page back
    // End left the current row at the bottom, so the first PageUp only goes to item31 at the top
    // of the page and the second brings item21 there. The space therefore marks item21.
    t.type(" ");
    ASSERT_TRUE(t.wait_for_text("[*] item21")) << t.dump();
    EXPECT_TRUE(t.row(6).find("item21") != std::string::npos) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // item11 was scrolled out of sight long before the exit, and its state must still count.
    EXPECT_EQ(t.stderr_bytes(), "item11 item21");
    EXPECT_EQ(t.mode_faults(), "");
}

// The list is scrolled just far enough to show the wanted item: item30 needs item21 on the first
// of the ten rows.
TEST(ChecklistScreenTest, TheDefaultItemOpensOnTheBottomRow) {
    Terminal t;
    t.run_kestro(numbered_list(40, {"--default-item", "item30"}));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    EXPECT_EQ(t.row(6), "                   | |    [ ] item21  Item number 21    | |") << t.dump();
    EXPECT_EQ(t.row(15), "                   | |    [ ] item30  Item number 30    | |") << t.dump();
    // Column 27 is the inside of the marker in this layout, one further right than in the fruit
    // lists.
    EXPECT_TRUE(colours_are(t.cell(15, 27), white, blue)) << "item30's marker highlighted";
    // The highlight alone does not prove which item the keys act on; the space does, as item30 is
    // then the only tag written.
    t.type(" ");
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "item30");
    EXPECT_EQ(t.mode_faults(), "");
}

// Item help leaves the program as Help (2) unless KESTRO_ITEM_HELP names a status of its own.
TEST(ChecklistScreenTest, HelpStatusWritesTheItemHelpAndTheTagsThatAreOn) {
    Terminal t;
    harness::RunOptions options;
    // With this variable set to 4, leaving through Help while --item-help is on must end with 4 in
    // place of 2.
    options.env = {{"KESTRO_ITEM_HELP", "4"}};
    // --item-help adds a fourth word to each item, its help line, behind the tag, the text and the
    // state.
    t.run_kestro({"--item-help",
                  "--help-status",
                  "--help-button",
                  "--checklist",
                  "Pick:",
                  "12",
                  "40",
                  "4",
                  "one",
                  "First",
                  "on",
                  "help for one",
                  "two",
                  "Second",
                  "off",
                  "help for two",
                  "three",
                  "Third",
                  "on",
                  "help for three"},
                 options);
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // The help of the current item is shown on the last of the 24 screen rows, after one blank.
    EXPECT_EQ(t.row(23), " help for one") << t.dump();
    t.send_key(Key::Down);
    // The line must follow the highlight at once, before any button is pressed.
    ASSERT_TRUE(t.wait_for_text("help for two")) << t.dump();
    // One step back from the starting focus goes round to Help, the last of the buttons.
    t.send_key(Key::BackTab);
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(4));
    // HELP is followed by the help line of the current item instead of its tag, in quotes because
    // it contains blanks. The tags that are on come after it; "two" is current but off, so it is
    // missing.
    EXPECT_EQ(t.stderr_bytes(), "HELP \"help for two\" one three");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(ChecklistScreenTest, AResizeKeepsTheSizeTheStatesAndTheCurrentItem) {
    Terminal t;
    t.run_kestro(fruit_list());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.send_key(Key::Down);
    // Both the state and the current row are changed first, so a program that built the list anew
    // after the resize would show apple highlighted and banana off.
    t.type(" ");
    ASSERT_TRUE(t.wait_for_text("[*] banana")) << t.dump();
    t.resize(30, 100);
    // The box keeps its 12 x 40 and is centred again.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        // The marker was at row 9, column 25. Six more rows and 20 more columns move the box by
        // half of each, to row 12, column 35.
        return s.find("[*] banana") == Pos{12, 35};
    })) << t.dump();
    EXPECT_EQ(t.row(8), "                             +--------------------------------------+")
        << t.dump();
    // The inside of banana's marker is still highlighted, so the current item was carried over
    // along with its state.
    EXPECT_TRUE(colours_are(t.cell(12, 36), white, blue)) << t.dump();
    // This space must reach banana and switch it off again. Had the current item gone back to
    // apple, the result would be "banana cherry".
    t.type(" ");
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "apple cherry");
    EXPECT_EQ(t.mode_faults(), "");
}

// A text wider than the list runs to the list's right edge, with or without its hot key.
TEST(ChecklistScreenTest, ALongTextFillsTheRowToTheEdge) {
    // The hot key letter is drawn differently from the rest of a text, so the row is checked with
    // and without it: both ways have to stop at the same column.
    const std::vector<std::vector<std::string>> heads = {{}, {"--no-hot-list"}};
    // The list is 34 columns wide inside its border. The marker and its blank take 4, which leaves
    // room for 30 of the 50 letters, and the border behind them must be intact.
    const std::string row = "                   | |[*] " + std::string(30, 'x') + "| |";
    for (const std::vector<std::string>& head : heads) {
        std::vector<std::string> args = head;
        // --no-tags hides the tag, so the text begins directly behind the marker and the width is
        // easy to count.
        for (std::string word : {"--no-tags", "--checklist", "Pick:", "10", "40", "2", "t"})
            args.push_back(word);
        args.push_back(std::string(50, 'x'));
        args.push_back("on");
        Terminal t;
        t.run_kestro(args);
        ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
        EXPECT_EQ(t.row(9), row) << ::testing::PrintToString(head) << t.dump();
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
        // The hidden tag is still what gets written, not the long text that stood on the screen.
        EXPECT_EQ(t.stderr_bytes(), "t");
    }
}

// The list height only feeds the sizing: the largest one gives a box clamped to the screen.
TEST(ChecklistScreenTest, AHugeListHeightStillOpensTheBox) {
    Terminal t;
    // 2147483647 is the largest value of a 32-bit int, so adding even the border rows to it would
    // overflow; the sum has to be limited first for the box to open at all.
    t.run_kestro({"--checklist", "Pick:", "0", "0", "2147483647", "a", "apple", "on"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
    // Besides opening, the box must still work: its single item is on and is written as usual.
    EXPECT_EQ(t.stderr_bytes(), "a");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(ChecklistScreenTest, SeparateOutputBeforeAnotherWidgetIsAUsageError) {
    // --separate-output is accepted in front of a check list, also with another option between the
    // two, as the quoting cases show. With --menu the command line itself is refused, so no box is
    // drawn and no key is needed.
    Terminal t;
    t.run_kestro({"--separate-output", "--menu", "Pick", "10", "40", "2", "a", "x"});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    // The whole stream is compared, from the newline in front of the message to the blank lines
    // behind the hint, so any further output would fail the test.
    EXPECT_EQ(
        t.stderr_bytes(),
        "\nUnexpected widget with --separate-output --menu.\nUse --help to list options.\n\n\n");
    EXPECT_EQ(t.mode_faults(), "");
}

} // namespace
