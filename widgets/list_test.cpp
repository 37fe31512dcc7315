/*
 * Checks the helpers behind the list widgets: sizing the box and its list, stepping and paging,
 * hot keys, help results, turning command-line tokens into item records, and finding or clearing
 * items that are on. Most tests walk a table of inputs and expected results and print the case's
 * name, index or input when an expectation fails. The helpers read options and screen size from
 * the globals kestro_vars and kestro_state, so the tests that depend on those set them first and
 * hold a saved_settings member in their fixture. Item lists end with a record whose tag is null,
 * which is not part of the item count.
 */
#include "widgets/items.h"

#include <climits>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "cli/kestro.h"
#include "screen/screen.h"

namespace {

// Before curses starts, sizing uses the screen height recorded in the state record.
class MenuListTest : public testing::Test {
  protected:
    // Replaces the whole option record, so options switched on by one test do not reach the next.
    // The result starts as an empty string in the fixture's own array, and the screen counts as 24
    // rows by 80 columns.
    void SetUp() override {
        kestro_vars = kestro_vars_t{};
        kestro_state.screen_initialised = false;
        kestro_state.screen_height = 24;
        kestro_state.screen_width = 80;
        kestro_state.use_shadow = false;
        kestro_vars.input_result = array;
        array[0] = '\0';
    }
    void TearDown() override {
        // The result starts out in the member array, which must never go to free; a nonzero
        // result_size marks a buffer that has to be freed here.
        if (kestro_vars.result_size != 0) free(kestro_vars.input_result);
    }
    // Nothing reads this member: it works through its lifetime alone, being built before SetUp and
    // destroyed after TearDown.
    saved_settings saved;
    char array[2049];
    // The longest tag (5, "three") and the longest text (11, "Second item") sit in different
    // items, so a width taken from one item alone would differ from the sum of the two maxima. The
    // null tag ends the list for kst_default_list_index, which is given no count.
    kst_list_item items[4] = {
        {"one", "First", "help one", 0},
        {"Two", "Second item", "help two", 0},
        {"three", "x", "", 0},
        {nullptr, nullptr, nullptr, 0},
    };
};

struct HeightCase {
    const char* name;
    bool shadow;
    int begin_y; // --begin row, or -1 without --begin
    int box_height;
    int list_height;
    int item_count;
    int box_after;
    int list_after;
};

// With a list height of 0, the list takes the smaller of the item count and the rows left over,
// and the box grows by that amount. For 100 items and a box of 8 on 24 rows: 24 - 8 = 16, with a
// shadow 23 - 8 = 15, and from row 4, 20 - 8 = 12. When no row is free the given height stays and
// is still added, 24 + 3 = 27, even though that exceeds the screen.
TEST_F(MenuListTest, ListHeightTakesTheFreeRows) {
    const HeightCase cases[] = {
        {"fewer items than rows", false, -1, 8, 0, 5, 13, 5},
        {"more items than rows", false, -1, 8, 0, 100, 24, 16},
        {"a shadow takes a row", true, -1, 8, 0, 100, 23, 15},
        {"the begin row", false, 4, 8, 0, 100, 20, 12},
        {"no free rows keeps the height", false, -1, 24, 3, 100, 27, 3},
    };
    for (const HeightCase& c : cases) {
        kestro_state.use_shadow = c.shadow;
        kestro_vars.begin = c.begin_y >= 0;
        kestro_vars.begin_y = c.begin_y;
        // Both heights are read and then overwritten through the pointers, so the constant table
        // entries are copied first.
        int box = c.box_height;
        int list = c.list_height;
        kst_list_height(&box, &list, c.item_count);
        EXPECT_EQ(box, c.box_after) << c.name;
        EXPECT_EQ(list, c.list_after) << c.name;
    }
}

// A list of 10 items shown 4 rows at a time.
TEST(ListStepTest, PagingAndSteppingKeysGiveTheTargetRow) {
    struct Case {
        const char* name;
        int key, top_index, current_row;
        bool moves;
        // Counted from the page's first row, not from the start of the list, so a negative target
        // lies above the page. With the page starting at item 5, -4 means item 1; with it starting
        // at item 4, 5 means item 9, the last.
        int target;
    };
    const Case cases[] = {
        {"page down within the list", KSTK_PAGE_NEXT, 0, 1, true, 5},
        {"page down stops at the last item", KSTK_PAGE_NEXT, 4, 2, true, 5},
        {"page up goes to the page's first row", KSTK_PAGE_PREV, 4, 2, true, 0},
        {"page up from the first row scrolls a page", KSTK_PAGE_PREV, 5, 0, true, -4},
        {"page up near the top scrolls to item 0", KSTK_PAGE_PREV, 2, 0, true, -2},
        {"page up on item 0 stays", KSTK_PAGE_PREV, 0, 0, false, 7},
        {"down steps one row", KSTK_ITEM_NEXT, 0, 3, true, 4},
        {"down on the last item stays", KSTK_ITEM_NEXT, 6, 3, false, 7},
        {"up steps one row", KSTK_ITEM_PREV, 3, 0, true, -1},
        {"up on item 0 stays", KSTK_ITEM_PREV, 0, 0, false, 7},
        {"another key is not a step", KSTK_TOGGLE, 0, 0, false, 7},
    };
    for (const Case& c : cases) {
        // A marker value that no moving case expects: a key that does not move must leave the
        // target untouched, so 7 has to survive.
        int target = 7;
        const kst_list_page page{c.top_index, c.current_row, 4};
        EXPECT_EQ(kst_list_step(c.key, page, 10, &target), c.moves) << c.name;
        EXPECT_EQ(target, c.target) << c.name;
    }
}

// The sum is capped at INT_MAX because signed overflow is undefined: INT_MAX - 2 plus 6 must not
// be computed directly. A negative height is added as it is, without being raised to zero.
TEST(ListBoxRowsTest, AHugeListHeightSaturatesInsteadOfWrapping) {
    EXPECT_EQ(kst_list_box_rows(10, 5), 15);
    EXPECT_EQ(kst_list_box_rows(INT_MAX, 5), INT_MAX);
    EXPECT_EQ(kst_list_box_rows(INT_MAX - 2, 6), INT_MAX);
    EXPECT_EQ(kst_list_box_rows(INT_MIN, 4), INT_MIN + 4);
}

TEST_F(MenuListTest, ListWidthIsTheWidestTagPlusTheWidestText) {
    EXPECT_EQ(kst_list_width(3, items), 5 + 11);
    // Hiding the tags does not narrow the result; the tag width is still counted.
    kestro_vars.no_tags = true;
    EXPECT_EQ(kst_list_width(3, items), 5 + 11);
    // The tags are still hidden at this point, yet the 5 columns of the widest tag remain and just
    // the texts drop out.
    kestro_vars.no_items = true;
    EXPECT_EQ(kst_list_width(3, items), 5);
    EXPECT_EQ(kst_list_width(0, items), 0);
    EXPECT_EQ(kst_list_width(-1, items), 0);
}

// Index 0 is also the answer when no default is set or nothing matches. "two" and "thre" therefore
// give 0, showing that case matters and that a prefix is not enough.
TEST_F(MenuListTest, DefaultItemMatchesATagExactly) {
    const std::pair<const char*, int> cases[] = {
        {nullptr, 0}, {"three", 2}, {"Two", 1}, {"two", 0}, {"thre", 0}, {"nothing", 0},
    };
    for (const auto& [tag, index] : cases) {
        kestro_vars.default_item = tag;
        EXPECT_EQ(kst_default_list_index(items), index) << (tag != nullptr ? tag : "(unset)");
    }
}

// Key 0 must not match the terminator of an empty text, and 256 + 't' must not be cut down to 't',
// since codes above the character range are not letters. A null text matches nothing.
TEST_F(MenuListTest, HotKeysMatchTheFirstLetterInEitherCase) {
    struct {
        int ch;
        const char* text;
        bool no_hot_list;
        bool match;
    } const cases[] = {
        {'t', "Two", false, true}, {'T', "two", false, true},        {'w', "Two", false, false},
        {'t', "Two", true, false}, {'t', nullptr, false, false},     {'t', "", false, false},
        {0, "", false, false},     {256 + 't', "two", false, false}, {'1', "1st", false, true},
    };
    for (const auto& c : cases) {
        kestro_vars.no_hot_list = c.no_hot_list;
        EXPECT_EQ(kst_match_hotkey(c.ch, c.text), c.match) << c.ch << " " << (c.text ? c.text : "");
    }
}

TEST_F(MenuListTest, HelpResultNamesTheHelpTextOrTheTag) {
    struct {
        bool item_help;
        bool help_tags;
        const char* text;
        int code;
    } const cases[] = {
        {false, false, "Two", KST_HELP},
        {true, false, "help two", KST_ITEM_HELP},
        {true, true, "Two", KST_ITEM_HELP},
    };
    for (const auto& c : cases) {
        // Empties the result so that the exact comparison below sees just what this case wrote.
        kst_set_result("");
        kestro_vars.item_help = c.item_help;
        kestro_vars.help_tags = c.help_tags;
        int code = KST_HELP;
        const char* text = nullptr;
        // The helper writes the "HELP " prefix itself but hands the text back for the caller to
        // add, as menu_view::choose does. item_help alone changes the code; help_tags then puts
        // the tag back in place of the help text.
        kst_help_result(&code, &text, &items[1]);
        EXPECT_STREQ(kestro_vars.input_result, "HELP ");
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(code, c.code);
    }
}

// The tokens of two items under each layout, and what the items read from them.
struct ItemTokensCase {
    const char* name;
    bool no_items;
    bool item_help;
    kst_item_tokens layout;
    // Each item's tokens run in the order tag, text (unless no_items), status, the widget's own
    // tokens, then help (with item_help). "a", "A", "on", "0", "ha" is one item with all five.
    std::vector<const char*> tokens;
    std::vector<kst_list_item> expected; // without the end record
};

class BuildListItems : public testing::TestWithParam<ItemTokensCase> {
  protected:
    saved_settings saved;
};

TEST_P(BuildListItems, TokensBecomeItemsWithAnEndRecord) {
    const ItemTokensCase& c = GetParam();
    kestro_vars.no_items = c.no_items;
    kestro_vars.item_help = c.item_help;
    std::vector<char*> tokens;
    // The builder takes char**, hence the cast; the strings are literals, so they must not be
    // written to.
    for (const char* t : c.tokens)
        tokens.push_back(const_cast<char*>(t));
    // Ends the array as argv ends, and gives the case without tokens a valid pointer to pass.
    tokens.push_back(nullptr);
    const int count = static_cast<int>(c.expected.size());
    const std::vector<kst_list_item> items =
        kst_build_list_items(tokens.data(), count, c.layout, "test");
    // Stops the test on a wrong size, because the loop and back() below rely on these records
    // being there.
    ASSERT_EQ(items.size(), c.expected.size() + 1);
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_STREQ(items[i].tag, c.expected[i].tag) << i;
        EXPECT_STREQ(items[i].text, c.expected[i].text) << i;
        EXPECT_STREQ(items[i].help, c.expected[i].help) << i;
        EXPECT_EQ(items[i].state, c.expected[i].state) << i;
    }
    EXPECT_EQ(items.back().tag, nullptr);
    // The widget's own token of the second item, where the tree view reads its depth.
    if (c.layout.own > 0) {
        // Five tokens per item plus place 3 within the item give index 8, the "9" of item "b".
        EXPECT_STREQ(tokens[static_cast<std::size_t>(c.layout.per_item() + c.layout.own_index())],
                     "9");
    }
}

// A status is on only when the whole word is "on" in any case: "oN" gives 1, while "o", "onn",
// "0n" and "x" give 0. A text or help that the layout lacks becomes an empty string, not null.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BuildListItems,
    testing::Values(
        ItemTokensCase{
            "menu", false, false, {}, {"a", "A", "b", "B"}, {{"a", "A", "", 0}, {"b", "B", "", 0}}},
        ItemTokensCase{"menu_with_help",
                       false,
                       true,
                       {},
                       {"a", "A", "ha", "b", "B", "hb"},
                       {{"a", "A", "ha", 0}, {"b", "B", "hb", 0}}},
        ItemTokensCase{"menu_without_texts",
                       true,
                       false,
                       {},
                       {"a", "b"},
                       {{"a", "", "", 0}, {"b", "", "", 0}}},
        ItemTokensCase{"status_in_any_case",
                       false,
                       false,
                       {.status = true},
                       {"a", "A", "On", "b", "B", "off"},
                       {{"a", "A", "", 1}, {"b", "B", "", 0}}},
        ItemTokensCase{
            "status_only_when_it_is_the_whole_word",
            false,
            false,
            {.status = true},
            {"a", "A", "oN", "b", "B", "o", "c", "C", "onn", "d", "D", "0n"},
            {{"a", "A", "", 1}, {"b", "B", "", 0}, {"c", "C", "", 0}, {"d", "D", "", 0}}},
        ItemTokensCase{"status_without_texts_with_help",
                       true,
                       true,
                       {.status = true},
                       {"a", "ON", "ha", "b", "x", "hb"},
                       {{"a", "", "ha", 1}, {"b", "", "hb", 0}}},
        ItemTokensCase{"own_token_after_the_status",
                       false,
                       true,
                       {.status = true, .own = 1},
                       {"a", "A", "on", "0", "ha", "b", "B", "off", "9", "hb"},
                       {{"a", "A", "ha", 1}, {"b", "B", "hb", 0}}},
        ItemTokensCase{"no_items_at_all", false, false, {.status = true}, {}, {}}),
    [](const testing::TestParamInfo<ItemTokensCase>& info) {
        // The name becomes part of the test's name, so it must be unique and hold only letters,
        // digits and underscores.
        return std::string(info.param.name);
    });

// The token pointer is null here, so a negative count must be treated as zero before any token is
// read.
TEST(BuildListItemsCount, ANegativeCountGivesOnlyTheEndRecord) {
    const std::vector<kst_list_item> items = kst_build_list_items(nullptr, -3, {}, "test");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].tag, nullptr);
}

// The radio rule: the first item given as on stays on and is named, the later ones go off.
TEST(KeepFirstOn, LeavesOnlyTheFirstOnAndNamesIt) {
    struct keep_case {
        std::vector<int> before;
        std::vector<int> after;
        int first;
    };
    const keep_case cases[] = {
        {{0, 1, 0, 1, 1}, {0, 1, 0, 0, 0}, 1},
        {{1, 1}, {1, 0}, 0},
        {{0, 0, 0}, {0, 0, 0}, -1},
        {{}, {}, -1},
    };
    for (const keep_case& c : cases) {
        // The extra record keeps data() pointing at a real item even for the empty case; the count
        // passed on leaves it out.
        std::vector<kst_list_item> items(c.before.size() + 1, kst_list_item{});
        for (std::size_t i = 0; i < c.before.size(); ++i)
            items[i].state = c.before[i];
        const int count = static_cast<int>(c.before.size());
        EXPECT_EQ(kst_keep_first_on(items.data(), count), c.first);
        for (std::size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(items[i].state, c.after[i]) << "item " << i;
        // Scans the list again after the change: the item that was kept must still be found first,
        // or -1 when none was on.
        EXPECT_EQ(kst_first_on(items.data(), count), c.first);
    }
}

// The next item that is on, wherever it falls among the items passed over together.
struct next_on_case {
    const char* name;
    std::vector<int> states;
    int from;
    int next; // the item count for none
};

class NextOnTest : public testing::TestWithParam<next_on_case> {};

// The search includes the starting place, and any nonzero state counts as on, such as the 2 at
// index 6. A negative start behaves as 0, and a start equal to the count returns the count. Nine
// items leave one over after two groups of four, so index 8 checks the remainder.
TEST_P(NextOnTest, FindsTheFirstItemOnFromThePlaceGiven) {
    const next_on_case& c = GetParam();
    std::vector<kst_list_item> items(c.states.size() + 1, kst_list_item{});
    for (std::size_t i = 0; i < c.states.size(); ++i)
        items[i].state = c.states[i];
    EXPECT_EQ(kst_next_on(items.data(), c.from, static_cast<int>(c.states.size())), c.next);
}

INSTANTIATE_TEST_SUITE_P(
    Items, NextOnTest,
    testing::Values(next_on_case{"none_of_nine", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 9},
                    next_on_case{"the_first", {1, 0, 0, 0, 0}, 0, 0},
                    next_on_case{"inside_the_second_four", {0, 0, 0, 0, 0, 0, 2, 0, 0}, 0, 6},
                    next_on_case{"among_the_last_few", {0, 0, 0, 0, 0, 0, 0, 0, 1}, 0, 8},
                    next_on_case{"not_before_the_place", {1, 0, 1, 0, 0, 0, 0, 0, 1}, 1, 2},
                    next_on_case{"the_place_itself", {0, 0, 0, 1, 0}, 3, 3},
                    next_on_case{"past_the_last_on", {0, 1, 0, 0, 0, 0, 0}, 2, 7},
                    next_on_case{"from_the_end", {1, 1}, 2, 2},
                    next_on_case{"from_before_the_start", {0, 1}, -5, 1},
                    next_on_case{"no_items", {}, 0, 0}),
    [](const testing::TestParamInfo<next_on_case>& info) { return std::string(info.param.name); });

} // namespace
