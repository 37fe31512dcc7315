// The one test every list case runs: start the widget, type the keys, read how it ended.
#include "list_cases.h"

using harness::Terminal;

// The tables that feed this body are instantiated in other test files, so ListCaseTest has to stay
// outside the unnamed namespace: gtest joins body and tables by suite name and needs both to mean
// the same type.
TEST_P(ListCaseTest, TheKeysDecideTheResult) {
    const ListCaseParam& c = GetParam();
    Terminal t;
    t.run_kestro(c.command(c.row.head), quick_escape());
    // A fatal assertion, so that no keys go to a box that never opened.
    ASSERT_TRUE(t.wait_for_text(c.ready)) << t.dump();
    send(t, c.row.strokes);
    EXPECT_EQ(t.wait_exit(), c.row.status) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), c.row.result);
    EXPECT_EQ(t.mode_faults(), "");
}

namespace {

// What the lists' rules records say about keys that pick nothing, as the user hears it: the
// menu stays silent where the marked lists ring, and only the tree view lets the character 0 go.
struct QuietCase {
    const char* name;
    std::vector<std::string> command;
    std::vector<Input> strokes;
    int bells;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of QuietCase.
void PrintTo(const QuietCase& c, std::ostream* out) {
    *out << c.name;
}

class ListQuietTest : public testing::TestWithParam<QuietCase> {};

TEST_P(ListQuietTest, AKeyThatPicksNothingRingsAsTheRulesSay) {
    const QuietCase& c = GetParam();
    Terminal t;
    t.run_kestro(c.command, quick_escape());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    send(t, c.strokes);
    t.send_key(harness::Key::Enter);
    EXPECT_EQ(t.wait_exit(), harness::ExitStatus::exited(0)) << t.dump();
    // In the menu "a" is the highlighted tag, so the stroke moved nothing; in the other lists it
    // is the tag that starts on, so the stroke marked nothing.
    EXPECT_EQ(t.stderr_bytes(), "a");
    // Counted over the whole run, so a ring caused by the closing Enter would fail the row too.
    EXPECT_EQ(t.bells(), c.bells);
}

// Two items in a box of 10 x 40, so a digit such as 7 has no row to pick.
const std::vector<std::string> menu = {"--menu", "Pick", "10", "40", "2", "a", "A", "b", "B"};
const std::vector<std::string> checklist = {"--checklist", "Pick", "10", "40", "2",  "a",
                                            "A",           "on",   "b",  "B",  "off"};
const std::vector<std::string> radiolist = {"--radiolist", "Pick", "10", "40", "2",  "a",
                                            "A",           "on",   "b",  "B",  "off"};
// Each tree item takes a fourth word after its state, which the checklist's groups lack.
const std::vector<std::string> treeview = {"--treeview", "Pick", "12", "40", "2",   "a", "A",
                                           "on",         "0",    "b",  "B",  "off", "1"};

// No tag or text here begins with z.
INSTANTIATE_TEST_SUITE_P(
    Rules, ListQuietTest,
    testing::Values(QuietCase{"menu_unmatched_character", menu, {std::string("z")}, 0},
                    QuietCase{"checklist_unmatched_character", checklist, {std::string("z")}, 1},
                    QuietCase{"radiolist_unmatched_character", radiolist, {std::string("z")}, 1},
                    QuietCase{"treeview_unmatched_character", treeview, {std::string("z")}, 1},
                    QuietCase{"menu_digit_beyond_the_page", menu, {std::string("7")}, 0},
                    QuietCase{"checklist_digit_beyond_the_page", checklist, {std::string("7")}, 1},
                    QuietCase{"menu_character_0", menu, {Ctrl{'@'}}, 0},
                    QuietCase{"checklist_character_0", checklist, {Ctrl{'@'}}, 1},
                    QuietCase{"treeview_character_0", treeview, {Ctrl{'@'}}, 0}),
    [](const testing::TestParamInfo<QuietCase>& info) { return std::string(info.param.name); });

} // namespace
