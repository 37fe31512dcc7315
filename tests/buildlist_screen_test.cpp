// The build list as a script uses it: two lists on the terminal, items moved across with keys
// and clicks, and the right-hand list's tags in the captured stream.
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

// The 14 x 50 box sits at row 4, column 14 of the 24 x 80 screen. Both lists show 7 rows,
// screen rows 7 to 13; their texts start at column 21 (left) and 45 (right).
constexpr int first_row = 7;
// The box's border is at column 14 and the left list's frame at 16, so its cells run from 17 to
// 37; four blank cells come before the text, giving 21.
constexpr int left_text = 21;
// The right list's frame starts at column 40, 24 columns after the left one, so each left column
// plus 24 is its counterpart: 21 + 24 = 45.
constexpr int right_text = 45;

// Apple and Cherry start on the left, Banana and Date on the right.
std::vector<std::string> fruit_list(std::vector<std::string> head = {}) {
    // Options from the caller are already in head and so come before --buildlist. After the text
    // and the three sizes, each group of three words is one item: tag, text, status. The tests
    // expect tags such as "b d" on stderr, while the screen shows the texts.
    for (const char* word : {"--buildlist", "Pick:", "14", "50", "5", "a", "Apple", "off", "b",
                             "Banana", "on", "c", "Cherry", "off", "d", "Date", "on"})
        head.push_back(word);
    return head;
}

// item1 .. item20, all on the left, with texts "Item k".
std::vector<std::string> numbered_list(std::vector<std::string> head = {}) {
    // No item is given here; the loop below adds them, three words each, so a new word must keep
    // the groups of three intact.
    for (const char* word : {"--buildlist", "Numbers", "14", "50", "5"})
        head.push_back(word);
    // Counting starts at 1, so the tag and the text carry the item's one-based position. The trace
    // counts from 0, which makes Item 8 number 7 there.
    for (int k = 1; k <= 20; ++k) {
        head.push_back("item" + std::to_string(k));
        head.push_back("Item " + std::to_string(k));
        head.push_back("off");
    }
    return head;
}

// The highlighted item is drawn on blue.
bool highlighted(const Terminal& t, int row, int col) {
    // One cell stands for the whole row. Callers pass the column where the text starts, and the
    // cell after it is read: for Apple at column 21 that is the first "p", at column 22.
    return t.cell(row, col + 1).bg == blue;
}

// Waits until the rows from first on read as expected: a redraw can be seen half done.
bool wait_rows(Terminal& t, int first, const std::vector<std::string>& expected) {
    // The last row is inclusive: the 14 rows of a whole box starting at row 4 end at row 17.
    const int last = first + static_cast<int>(expected.size()) - 1;
    // Whole rows are compared, from screen column 0 to the box's right border, which is why the
    // expected strings start with 14 blanks. A wrong blank or border makes the wait fail, not only
    // a wrong text.
    return t.wait_for([&](const Terminal& s) { return s.rows(first, last) == expected; });
}

// The full box is compared once here, with title, frames and buttons; the later tests look only at
// the rows or cells they change. Items keep their given order within each list, so Apple and
// Cherry close up on the left although Banana stood between them.
TEST(BuildlistScreenTest, TheListsSplitTheItemsByStatus) {
    Terminal t;
    t.run_kestro(fruit_list({"--title", "Fruit"}));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    const std::vector<std::string> box = {
        "              +--------------------Fruit-----------------------+",
        "              | Pick:                                          |",
        "              | +---------------------+ +---------------------+|",
        "              | |    Apple            | |    Banana           ||",
        "              | |    Cherry           | |    Date             ||",
        "              | |                     | |                     ||",
        "              | |                     | |                     ||",
        "              | |                     | |                     ||",
        "              | |                     | |                     ||",
        "              | |                     | |                     ||",
        "              | +---------------------+ +---------------------+|",
        "              +------------------------------------------------+",
        "              |           <  OK  >      <Cancel>               |",
        "              +------------------------------------------------+",
    };
    ASSERT_TRUE(wait_rows(t, 4, box)) << t.dump();
    // The highlight is a colour and cannot show in the compared rows, so it is checked by itself.
    // Both lists have an item on this row, and just one of them may be highlighted.
    EXPECT_TRUE(highlighted(t, first_row, left_text)) << "Apple is current";
    EXPECT_FALSE(highlighted(t, first_row, right_text)) << "Banana is not";
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // The result is the tags of the right-hand list, joined by one blank and with no newline at
    // the end.
    EXPECT_EQ(t.stderr_bytes(), "b d");
    EXPECT_EQ(t.mode_faults(), "");
}

// Each case gives a name, the options put before --buildlist, the keys, the exit status and the
// stderr bytes. A space moves the current item across, so the result shows where the highlight
// was. Down and two spaces move Cherry, then Apple, to which the highlight falls back: "a b c d"
// in item order, "b d c a" with --reorder. For " $", Up and a space with --reorder, Apple joins
// behind Date, "$" goes to it as the last, Up reaches Date, and moving Date back leaves "b a". In
// "$^ " Banana lies equally near Apple and Cherry, and Apple wins.
INSTANTIATE_TEST_SUITE_P(
    BuildlistKeysMoveItemsAndButtonsDecideTheResult, ListCaseTest,
    list_cases(
        {
            {"enter keeps the given states", {}, {Key::Enter}, ExitStatus::exited(0), "b d"},
            {"space moves the current item right",
             {},
             {std::string(" "), Key::Enter},
             ExitStatus::exited(0),
             "a b d"},
            {"without reorder the result is in item order",
             {},
             {Key::Down, std::string("  "), Key::Enter},
             ExitStatus::exited(0),
             "a b c d"},
            {"with reorder it is in the order of moving",
             {"--reorder"},
             {Key::Down, std::string("  "), Key::Enter},
             ExitStatus::exited(0),
             "b d c a"},
            {"a reordered item moved back leaves the order",
             {"--reorder"},
             {std::string(" $"), Key::Up, std::string(" "), Key::Enter},
             ExitStatus::exited(0),
             "b a"},
            {"dollar goes to the nearest right item",
             {},
             {std::string("$ "), Key::Enter},
             ExitStatus::exited(0),
             "d"},
            {"with reorder dollar goes to the last right item",
             {"--reorder"},
             {std::string("$ "), Key::Enter},
             ExitStatus::exited(0),
             "b"},
            {"caret takes the nearer left item, the earlier on a tie",
             {},
             {std::string("$^ "), Key::Enter},
             ExitStatus::exited(0),
             "a b d"},
            {"right arrow cycles the buttons without visit-items",
             {},
             {Key::Right, Key::Right, Key::Enter},
             ExitStatus::exited(0),
             "b d"},
            {"hot key searches the current list",
             {},
             {std::string("c "), Key::Enter},
             ExitStatus::exited(0),
             "b c d"},
            {"a letter that starts no item changes nothing",
             {},
             {std::string("z "), Key::Enter},
             ExitStatus::exited(0),
             "a b d"},
            {"cancel", {}, {Key::Tab, Key::Enter}, ExitStatus::exited(1), ""},
            {"escape", {}, {Key::Esc}, ExitStatus::exited(255), ""},
            {"extra", {"--extra-button"}, {Key::Tab, Key::Enter}, ExitStatus::exited(3), "b d"},
            {"help",
             {"--help-button"},
             {Key::BackTab, Key::Enter},
             ExitStatus::exited(2),
             "HELP a"},
            {"help status adds the tags",
             {"--help-button", "--help-status"},
             {Key::BackTab, Key::Enter},
             ExitStatus::exited(2),
             "HELP a b d"},
            {"separate output", {"--separate-output"}, {Key::Enter}, ExitStatus::exited(0), "b\nd"},
            {"last key", {"--last-key"}, {Key::Enter}, ExitStatus::exited(0), "b d 10 "},
            {"no-ok enter from cancel",
             {"--no-ok"},
             {Key::Tab, Key::Enter},
             ExitStatus::exited(0),
             "b d"},
        },
        fruit_list, "<"),
    list_case_name);

// With --visit-items Tab goes left list, right list, OK, Cancel and back to the left list.
INSTANTIATE_TEST_SUITE_P(BuildlistVisitItemsPutsBothListsInTheFocusCycle, ListCaseTest,
                         list_cases(
                             {
                                 {"tab reaches the right list",
                                  {"--visit-items"},
                                  {Key::Tab, std::string(" "), Key::Enter},
                                  ExitStatus::exited(0),
                                  "d"},
                                 {"tab three times reaches cancel",
                                  {"--visit-items"},
                                  {Key::Tab, Key::Tab, Key::Tab, Key::Enter},
                                  ExitStatus::exited(1),
                                  ""},
                                 {"tab four times is back on the left list",
                                  {"--visit-items"},
                                  {Key::Tab, Key::Tab, Key::Tab, Key::Tab, std::string(" "),
                                   Key::Enter},
                                  ExitStatus::exited(0),
                                  "a b d"},
                                 {"back-tab from the left list reaches cancel",
                                  {"--visit-items"},
                                  {Key::BackTab, Key::Enter},
                                  ExitStatus::exited(1),
                                  ""},
                                 {"back-tab from ok reaches the right list",
                                  {"--visit-items"},
                                  {Key::Tab, Key::Tab, Key::BackTab, std::string(" "), Key::Enter},
                                  ExitStatus::exited(0),
                                  "d"},
                                 {"a button's hot key chooses it",
                                  {"--visit-items"},
                                  {Key::Tab, Key::Tab, std::string("C")},
                                  ExitStatus::exited(1),
                                  ""},
                             },
                             fruit_list, "<"),
                         list_case_name);

// The tag "b x" holds a blank and "y" does not, so each result shows both that the first is quoted
// when needed and that the second stays bare. With --separate-output a newline divides the tags,
// so the blank is no longer ambiguous and quotes appear only when --quoted asks for them.
INSTANTIATE_TEST_SUITE_P(
    BuildlistTagsWithBlanksAreQuotedUnlessSeparated, ListCaseTest,
    list_cases(
        {
            {"blank quoted without --quoted", {}, {Key::Enter}, ExitStatus::exited(0), "\"b x\" y"},
            {"separate output leaves it plain",
             {"--separate-output"},
             {Key::Enter},
             ExitStatus::exited(0),
             "b x\ny"},
            {"separate output quotes under --quoted",
             {"--separate-output", "--quoted"},
             {Key::Enter},
             ExitStatus::exited(0),
             "\"b x\"\ny"},
            {"single quotes", {"--single-quoted"}, {Key::Enter}, ExitStatus::exited(0), "'b x' y"},
        },
        [](std::vector<std::string> head) {
            // The second status is written "ON" on purpose of the check: "y" appears in each
            // result, so the status word is matched in either case.
            for (const char* word : {"--buildlist", "Tags:", "12", "40", "3", "b x", "First", "on",
                                     "y", "Second", "ON"})
                head.push_back(word);
            return head;
        },
        "<"),
    list_case_name);

// Moving the last item of a list leaves the highlight on the item before it; moving the only
// item of a list takes the highlight with it.
TEST(BuildlistScreenTest, TheHighlightStaysInItsListWhileItCan) {
    Terminal t;
    t.run_kestro(fruit_list());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // Down goes from Apple to Cherry, the last item on the left; Banana lies between them in item
    // order but is in the other list and is skipped.
    t.send_key(Key::Down);
    t.type(" ");
    // Without --reorder the moved item takes its place in item order, so Cherry lands between
    // Banana and Date and not at the end.
    ASSERT_TRUE(wait_rows(t, first_row,
                          {
                              "              | |    Apple            | |    Banana           ||",
                              "              | |                     | |    Cherry           ||",
                              "              | |                     | |    Date             ||",
                          }))
        << t.dump();
    // Cherry had no item after it on the left, so the highlight falls back to Apple, on the first
    // row.
    EXPECT_TRUE(highlighted(t, first_row, left_text)) << t.dump();
    // Apple is now the only item on the left, so this move empties the list and the highlight has
    // nowhere to stay.
    t.type(" ");
    ASSERT_TRUE(wait_rows(t, first_row,
                          {
                              "              | |                     | |    Apple            ||",
                              "              | |                     | |    Banana           ||",
                              "              | |                     | |    Cherry           ||",
                              "              | |                     | |    Date             ||",
                          }))
        << t.dump();
    // The highlight follows Apple, which as the first item in item order arrives on the first row
    // of the right list.
    EXPECT_TRUE(highlighted(t, first_row, right_text)) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "a b c d");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(BuildlistScreenTest, WithReorderTheRightListKeepsTheOrderOfMoving) {
    Terminal t;
    t.run_kestro(fruit_list({"--reorder"}));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.send_key(Key::Down);
    // The two spaces act on different items: the first moves Cherry, the highlight falls back to
    // Apple, and the second moves Apple.
    t.type("  ");
    // The closing "||" occurs only at the right list, where its frame touches the box's border;
    // the left frame is followed by "| |". The wait therefore cannot be met by Apple while it is
    // still on the left.
    ASSERT_TRUE(t.wait_for_text("|    Apple            ||")) << t.dump();
    // Each string is ten cells wide: the four blanks before the text, then six for the text, so
    // Date and Apple are padded to the width of Banana and Cherry.
    const std::vector<std::string> right = {"    Banana", "    Date  ", "    Cherry", "    Apple "};
    // Column 41 is the first cell inside the right frame. New arrivals join at the end: Banana and
    // Date were there, then Cherry, then Apple.
    EXPECT_EQ(area(t, {first_row, 41}, 4, 10), right) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "b d c a");
    EXPECT_EQ(t.mode_faults(), "");
}

// The texts the two lists show, as "left texts | right texts".
std::string list_texts(const Terminal& t) {
    // Each text gets a blank in front, so the fruit list at the start reads " Apple Cherry |
    // Banana Date", and an emptied left list gives " | Apple Banana Cherry Date". The expected
    // strings in the click cases depend on this exact spacing.
    std::string out;
    // The first cell inside the left and the right frame; both lists are 21 cells wide inside.
    for (int col : {17, 41}) {
        // The bar is added before the second list even if the first one is empty, so the two sides
        // can be told apart.
        if (col != 17) out += " |";
        for (const std::string& cell : area(t, {first_row, col}, 7, 21)) {
            // The row is trimmed at both ends: in "    Cherry           " the text runs from 4 to
            // 9, which gives a length of 9 - 4 + 1 = 6.
            const size_t start = cell.find_first_not_of(' ');
            // A blank row has no such position and is passed over; using npos as the start of
            // substr would throw.
            if (start != std::string::npos)
                out += " " + cell.substr(start, cell.find_last_not_of(' ') - start + 1);
        }
    }
    return out;
}

// One click and the state it must lead to, which the test waits for before it goes on to the next
// click.
struct Click {
    Pos at;
    const char* lists; // what the lists show afterwards; nullptr: the click only beeps
};

// The clicks of a case run in order on one screen, so the lists expected after the second click
// include the effect of the first.
struct ClickCase {
    const char* name;
    std::vector<std::string> head;
    std::vector<Click> clicks;
    // The stderr bytes after OK is clicked, so the tags are checked as well as the texts on the
    // screen.
    const char* result;
};

// A click on a row moves that item across. Each click is answered before the next is sent, or
// curses could take two quick clicks for a double click.
TEST(BuildlistScreenTest, ClicksMoveItemsBothWays) {
    // Row first_row + 1 holds Cherry on the left and Date on the right. With --reorder, clicking
    // Cherry and then Apple appends them in that order, giving "b d c a". The left list stays in
    // item order even then: Banana sent back lands between Apple and Cherry. The last case clicks
    // an empty row, which beeps and leaves "b d".
    const ClickCase cases[] = {
        {"left row",
         {},
         {{{first_row + 1, left_text + 2}, " Apple | Banana Cherry Date"}},
         "b c d"},
        {"two left rows",
         {},
         {{{first_row + 1, left_text}, " Apple | Banana Cherry Date"},
          {{first_row, left_text}, " | Apple Banana Cherry Date"}},
         "a b c d"},
        {"two left rows with reorder",
         {"--reorder"},
         {{{first_row + 1, left_text}, " Apple | Banana Date Cherry"},
          {{first_row, left_text}, " | Banana Date Cherry Apple"}},
         "b d c a"},
        {"right row", {}, {{{first_row + 1, right_text + 3}, " Apple Cherry Date | Banana"}}, "b"},
        {"right row with reorder",
         {"--reorder"},
         {{{first_row, right_text}, " Apple Banana Cherry | Date"}},
         "d"},
        {"below the last item", {}, {{{first_row + 3, left_text}, nullptr}}, "b d"},
    };
    for (const ClickCase& c : cases) {
        // Each case gets its own terminal and program, so no moved item or counted bell carries
        // over.
        Terminal t;
        t.run_kestro(fruit_list(c.head));
        ASSERT_TRUE(t.wait_for_text("Date")) << c.name << t.dump();
        for (const Click& click : c.clicks) {
            // The count is taken before the click; taken afterwards it could already include the
            // beep, and the wait for a higher count would never end well.
            const int bells = t.bells();
            ASSERT_TRUE(t.click(click.at.row, click.at.col)) << c.name;
            if (click.lists != nullptr)
                EXPECT_TRUE(t.wait_for([&](const Terminal& s) {
                    // The left side is a std::string, so this compares the characters and not the
                    // pointers.
                    return list_texts(s) == click.lists;
                })) << c.name
                    << t.dump();
            else
                EXPECT_TRUE(t.wait_for([&](const Terminal& s) { return s.bells() > bells; }))
                    << c.name;
        }
        // The button is looked up on the screen instead of being given fixed coordinates; three
        // columns on from "<" is the "O" of "<  OK  >".
        const Pos ok = t.find("<  OK  >");
        ASSERT_TRUE(t.click(ok.row, ok.col + 3)) << c.name;
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << c.name << t.dump();
        EXPECT_EQ(t.stderr_bytes(), c.result) << c.name;
        EXPECT_EQ(t.mode_faults(), "") << c.name;
    }
}

// A click on the other list's scroll-arrow area switches lists, as '$' does.
TEST(BuildlistScreenTest, TheArrowAreaOfTheOtherListSwitchesLists) {
    Terminal t;
    t.run_kestro(fruit_list());
    ASSERT_TRUE(t.wait_for_text("Date")) << t.dump();
    // The row is the right list's top border. Column 49 matches column 25 of the left list, where
    // its "^(-)" mark is drawn, since the frames are 24 columns apart.
    ASSERT_TRUE(t.click(first_row - 1, 49));
    // The space that follows acts on the current list, so the switch must be visible first; typed
    // too early it could move Apple instead.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return highlighted(s, first_row, right_text); }))
        << t.dump();
    // Banana is now current and goes back to the left, which leaves only Date in the result. Had
    // the lists not switched, Apple would have been moved and the result would be "a b d".
    t.type(" ");
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "d");
    EXPECT_EQ(t.mode_faults(), "");
}

// Twenty items on a seven-row page.
TEST(BuildlistScreenTest, MovingDownALongListKeepsTheHighlightOnTheLastRow) {
    Terminal t;
    t.run_kestro(numbered_list());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // Nine steps from Item 1 reach Item 10. The first six stay on the page of seven rows, and the
    // other three scroll it by one each, so it starts at Item 4.
    for (int i = 0; i < 9; ++i)
        t.send_key(Key::Down);
    ASSERT_TRUE(wait_rows(t, first_row,
                          {
                              "              | |    Item 4           | |                     ||",
                              "              | |    Item 5           | |                     ||",
                              "              | |    Item 6           | |                     ||",
                              "              | |    Item 7           | |                     ||",
                              "              | |    Item 8           | |                     ||",
                              "              | |    Item 9           | |                     ||",
                              "              | |    Item 10          | |                     ||",
                          }))
        << t.dump();
    EXPECT_TRUE(highlighted(t, first_row + 6, left_text)) << t.dump();
    // The mark sits on the left list's top border and shows that items above the page are hidden.
    EXPECT_EQ(t.find("^(-)"), (Pos{first_row - 1, 25})) << "more above" << t.dump();
    // The page keeps its first item while Item 10 leaves, so Item 11 moves up into the last row
    // and the highlight need not change rows.
    t.type(" ");
    ASSERT_TRUE(wait_rows(t, first_row,
                          {
                              "              | |    Item 4           | |    Item 10          ||",
                              "              | |    Item 5           | |                     ||",
                              "              | |    Item 6           | |                     ||",
                              "              | |    Item 7           | |                     ||",
                              "              | |    Item 8           | |                     ||",
                              "              | |    Item 9           | |                     ||",
                              "              | |    Item 11          | |                     ||",
                          }))
        << t.dump();
    EXPECT_TRUE(highlighted(t, first_row + 6, left_text)) << "Item 11 takes its row" << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "item10");
    EXPECT_EQ(t.mode_faults(), "");
}

// The space after the paging keys marks the item reached. Page down goes seven items on, from Item
// 1 to Item 8. End shows Items 14 to 20 with the last one current; the first page up then only
// climbs to Item 14, the page's first row, and the second goes seven further back to Item 7. The
// digit 3 picks Item 3, but 9 lies beyond the seven visible rows, so Item 1 stays current and is
// the one moved.
INSTANTIATE_TEST_SUITE_P(
    BuildlistPagingAndDigitKeysInALongList, ListCaseTest,
    list_cases(
        {
            {"page down",
             {},
             {Key::PageDown, std::string(" "), Key::Enter},
             ExitStatus::exited(0),
             "item8"},
            {"end", {}, {Key::End, std::string(" "), Key::Enter}, ExitStatus::exited(0), "item20"},
            {"end then home",
             {},
             {Key::End, Key::Home, std::string(" "), Key::Enter},
             ExitStatus::exited(0),
             "item1"},
            {"page up goes to the page's first row",
             {},
             {Key::End, Key::PageUp, std::string(" "), Key::Enter},
             ExitStatus::exited(0),
             "item14"},
            {"page up then scrolls",
             {},
             {Key::End, Key::PageUp, Key::PageUp, std::string(" "), Key::Enter},
             ExitStatus::exited(0),
             "item7"},
            {"digit", {}, {std::string("3 "), Key::Enter}, ExitStatus::exited(0), "item3"},
            {"digit beyond the page",
             {},
             {std::string("9 "), Key::Enter},
             ExitStatus::exited(0),
             "item1"},
        },
        numbered_list, "<"),
    list_case_name);

// The left list's bottom border holds its page-down area, around column 26.
TEST(BuildlistScreenTest, ClickingTheArrowAreaPagesTheList) {
    Terminal t;
    t.run_kestro(numbered_list());
    // Item 7 is on the last row of the first page, so the whole first page has been reached by the
    // time of the click.
    ASSERT_TRUE(t.wait_for_text("Item 7")) << t.dump();
    ASSERT_TRUE(t.click(first_row + 7, 26));
    // Paging by seven makes Item 8 current, yet it shows on the last row: the list scrolls only as
    // far as is needed to bring it into view.
    ASSERT_TRUE(wait_rows(t, first_row + 6,
                          {"              | |    Item 8           | |                     ||"}))
        << t.dump();
    EXPECT_TRUE(highlighted(t, first_row + 6, left_text)) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // Paging moves the highlight but no item, so the right list is still empty. The result is then
    // empty too, while the exit status is still that of OK.
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(BuildlistScreenTest, AnEmptyListStillAnswers) {
    Terminal t;
    // The arguments stop after the sizes, so both lists are empty and there is no current item for
    // the keys to act on.
    t.run_kestro({"--buildlist", "Nothing here", "10", "40", "3"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // Counted before the key is sent, so that the wait below sees the beep as an increase however
    // quickly it comes.
    const int bells = t.bells();
    t.type(" ");
    ASSERT_TRUE(t.wait_for([bells](const Terminal& s) { return s.bells() > bells; })) << t.dump();
    // With no item to go to, Down must leave the program running; the Enter after it still has to
    // end it with status 0.
    t.send_key(Key::Down);
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(BuildlistScreenTest, AResizeKeepsTheListsAndTheHighlight) {
    Terminal t;
    t.run_kestro(fruit_list({"--reorder"}));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.send_key(Key::Down);
    t.type(" ");
    // The move must be on the screen before the resize, or the test would not show that a changed
    // state survives it.
    ASSERT_TRUE(t.wait_for_text("|    Cherry           ||")) << t.dump();
    // Six more rows and twenty more columns shift the centred box by 3 rows and 10 columns.
    t.resize(30, 100);
    // The box keeps its requested size and is centred again.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        // Cherry was third in the right list, at row 9, column 45, and so moves to 12 and 55;
        // Apple's row moves from 7 to 10 and its text from column 21 to 31. Both are tested in one
        // condition, so a redraw that has the text but not yet the highlight is not accepted.
        return s.find("Cherry") == Pos{12, 55} && highlighted(s, 10, 31);
    })) << "Apple stays current"
        << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // Cherry still comes after Date, so the order of moving outlives the resize as well.
    EXPECT_EQ(t.stderr_bytes(), "b d c");
    EXPECT_EQ(t.mode_faults(), "");
}

} // namespace

namespace {

// Screen rows of the lists' top and bottom borders, and where the right list's border starts.
constexpr int top_border = first_row - 1;
// Seven rows of items start at first_row, so the border below them is at 7 + 7 = 14.
constexpr int bottom_border = first_row + 7;
// Column 39 is the blank between the two frames, which end at 38 and start at 40, so a cut here
// leaves each frame whole.
constexpr int right_border_col = 39;

// Looking at one side only keeps a mark on the other list's border from meeting a check; a search
// of the whole row could not tell whose "(+)" it found.
std::string left_part(const Terminal& t, int row) {
    return t.row(row).substr(0, right_border_col);
}

std::string right_part(const Terminal& t, int row) {
    std::string line = t.row(row);
    // The row is padded to the full width first, because substr throws when its start lies past
    // the end of a shorter string.
    line.resize(static_cast<size_t>(t.width()), ' ');
    return line.substr(right_border_col);
}

// The arrows and the percentage count the positions of each list, not item indices.
TEST(BuildlistScreenTest, ScrollArrowsFollowTheirOwnList) {
    Terminal t;
    t.run_kestro(numbered_list(), quick_escape());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return left_part(s, bottom_border).find("(+)") != std::string::npos;
    })) << "twenty items on seven rows: more below"
        << t.dump();
    // The percentage is the position of the last visible item among those of the list: 7 of 20 is
    // 35%.
    EXPECT_NE(left_part(t, bottom_border).find("35%"), std::string::npos) << t.dump();
    EXPECT_EQ(left_part(t, top_border).find("(-)"), std::string::npos) << t.dump();
    t.send_key(Key::End);
    // Both marks are tested together, so the wait goes on while the top border is already redrawn
    // and the bottom one is not.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return left_part(s, top_border).find("(-)") != std::string::npos &&
               left_part(s, bottom_border).find("(+)") == std::string::npos;
    })) << "the last page: more above only"
        << t.dump();
    // The last row now shows the twentieth of twenty items.
    EXPECT_NE(left_part(t, bottom_border).find("100%"), std::string::npos) << t.dump();
    // The right list is empty here, and scrolling the left one must not put a mark on its border.
    EXPECT_EQ(right_part(t, top_border).find("(-)"), std::string::npos) << t.dump();
    t.send_key(Key::Esc);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(BuildlistScreenTest, ARightListOfOneLaterItemShowsNoArrows) {
    std::vector<std::string> args = {"--buildlist", "Pick:", "14", "50", "5"};
    // Six items t0 to t5, of which only the last is on: its index among all items is 5, but its
    // position in the right list is 0.
    for (int k = 0; k < 6; ++k)
        for (const std::string& word : {"t" + std::to_string(k), "Item " + std::to_string(k),
                                        std::string(k == 5 ? "on" : "off")})
            args.push_back(word);
    Terminal t;
    t.run_kestro(args, quick_escape());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // The highlight enters the right list at its one item, so the marks are checked while that
    // list is the current one.
    t.type("$");
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return highlighted(s, first_row, right_text); }))
        << t.dump();
    // Counting by item index would find five items before this one and show "(-)"; counting by
    // position finds none before or after it.
    EXPECT_EQ(right_part(t, top_border).find("(-)"), std::string::npos) << t.dump();
    EXPECT_EQ(right_part(t, bottom_border).find("(+)"), std::string::npos) << t.dump();
    // A list that fits on its page shows no percentage either.
    EXPECT_EQ(right_part(t, bottom_border).find('%'), std::string::npos) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "t5");
    EXPECT_EQ(t.mode_faults(), "");
}

// Going to the other list takes the highlight out of the list left behind, which shows its
// first page again.
TEST(BuildlistScreenTest, TheListLeftBehindShowsItsFirstPage) {
    Terminal t;
    t.run_kestro(numbered_list(), quick_escape());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.send_key(Key::End);
    // End has made Item 20 current on the last page, and moving it across leaves 19 items on the
    // left, still scrolled down.
    t.type(" ");
    ASSERT_TRUE(t.wait_for_text("|    Item 20          ||")) << t.dump();
    t.type("$");
    // One row tells both things: the left list is back at Item 1, and Item 20 is on the first row
    // of the right list.
    ASSERT_TRUE(wait_rows(t, first_row,
                          {"              | |    Item 1           | |    Item 20          ||"}))
        << t.dump();
    EXPECT_TRUE(highlighted(t, first_row, right_text)) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "item20");
    EXPECT_EQ(t.mode_faults(), "");
}

// A digit may name an item of the other list that its page does not show: that list scrolls to
// show it. Here the right list is i2, i6 .. i15, then i0, and shows only i0 after the toggle.
TEST(BuildlistScreenTest, ADigitNamingAnItemOfTheOtherListShowsIt) {
    std::vector<std::string> args = {"--reorder", "--buildlist", "Pick:", "14", "50", "5"};
    // The items i2 and i6 to i15 start on the right, eleven in all and more than a page; i0, i1,
    // i3, i4 and i5 start on the left.
    for (int k = 0; k < 16; ++k)
        for (const std::string& word : {"i" + std::to_string(k), "Item " + std::to_string(k),
                                        std::string(k == 2 || k >= 6 ? "on" : "off")})
            args.push_back(word);
    Terminal t;
    t.run_kestro(args, quick_escape());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // With --reorder Item 0 joins the right list as its twelfth item, beyond the first page, so
    // the list scrolls until it is the item shown on the first row.
    t.type(" ");
    ASSERT_TRUE(wait_rows(t, first_row,
                          {"              | |    Item 1           | |    Item 0           ||"}))
        << t.dump();
    // The digit counts from 1 over the items of both lists, so 3 is Item 2, which is at the start
    // of the right list and scrolled out of view.
    t.type("3");
    ASSERT_TRUE(wait_rows(t, first_row,
                          {"              | |    Item 1           | |    Item 2           ||"}))
        << t.dump();
    // The digit also makes the right list the current one, although the highlight was on the left
    // before.
    EXPECT_TRUE(highlighted(t, first_row, right_text)) << t.dump();
    t.send_key(Key::Esc);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.mode_faults(), "");
}

// End and Home reach the ends of a long list at once; with a trace open the list scrolls there
// step by step, and lands on the same rows.
TEST(BuildlistScreenTest, EndAndHomeReachTheEndsOfTheList) {
    // Both ways of scrolling are held to the same expected rows, and the flag is printed on
    // failure to tell which run broke.
    for (const bool traced : {false, true}) {
        Terminal t;
        std::vector<std::string> head;
        // The trace goes into this terminal's own home directory, so the two options must be built
        // after the terminal exists.
        if (traced) head = {"--trace", t.home() + "/trace"};
        t.run_kestro(numbered_list(head), quick_escape());
        ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
        t.send_key(Key::End);
        ASSERT_TRUE(wait_rows(t, first_row,
                              {"              | |    Item 14          | |                     ||",
                               "              | |    Item 15          | |                     ||",
                               "              | |    Item 16          | |                     ||",
                               "              | |    Item 17          | |                     ||",
                               "              | |    Item 18          | |                     ||",
                               "              | |    Item 19          | |                     ||",
                               "              | |    Item 20          | |                     ||"}))
            << traced << t.dump();
        EXPECT_TRUE(highlighted(t, first_row + 6, left_text)) << traced << t.dump();
        t.send_key(Key::Home);
        // The first two rows are enough to show that the page starts at Item 1 again; the
        // highlight is checked separately.
        ASSERT_TRUE(wait_rows(t, first_row,
                              {"              | |    Item 1           | |                     ||",
                               "              | |    Item 2           | |                     ||"}))
            << traced << t.dump();
        EXPECT_TRUE(highlighted(t, first_row, left_text)) << traced << t.dump();
        t.send_key(Key::Esc);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    }
}

// Each step of the scroll forward is traced as the row moves: where it stood, the new first
// item and position, then the change itself.
TEST(BuildlistScreenTest, ScrollingForwardTracesEachStep) {
    Terminal t;
    // The path comes from the terminal's home directory and is kept, because the file is read back
    // after the program ends.
    const std::string trace = t.home() + "/trace";
    std::vector<std::string> args = numbered_list({"--trace", trace});
    t.run_kestro(args, quick_escape());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // Six steps reach Item 7 on the last row without scrolling; the seventh needs the list to move
    // by one row, and it is this step whose trace is checked.
    for (int i = 0; i < 7; ++i)
        t.send_key(Key::Down);
    // Seeing Item 8 proves that the scroll was drawn before Esc closes the box.
    ASSERT_TRUE(wait_rows(t, first_row + 6,
                          {"              | |    Item 8           | |                     ||"}))
        << t.dump();
    t.send_key(Key::Esc);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    // The file is read after the exit, when the program can write no more. The literals join into
    // one string, so these lines must follow each other with nothing between. Numbers count from
    // 0: choice 7 is Item 8, the first visible item goes from 0 to 1, and the difference 6 is 7 -
    // 1, the last of the seven rows.
    EXPECT_NE(read_file(trace).find("# <--CHOICE 7\n# <--topITM 0\n# <--now_at 7\n"
                                    "# <--at_top 0\n# <--at_bot 7\n"
                                    "# ...at_bot 7 (now 7 vs 7)\n# ...topITM 1\n"
                                    "# ...at_top 1 (diff 6)\n# set top of left column to 1\n"
                                    "# -->now_at 7\n"),
              std::string::npos)
        << read_file(trace);
}

} // namespace
