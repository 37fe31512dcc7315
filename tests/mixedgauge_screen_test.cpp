// The mixed gauge as an installer draws it between its steps: the items with their state words
// or percentages, the prompt, the overall bar, and a box too low for all its items. It draws once
// and ends at once with status 0, leaving its picture on the terminal.
#include "harness/harness.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen_helpers.h"

using harness::ExitStatus;
using harness::Terminal;

namespace {

int reversed_cells(const Terminal& t, int row, int first, int count) {
    int reversed = 0;
    for (int c = first; c < first + count; ++c)
        if (t.cell(row, c).reverse) ++reversed;
    return reversed;
}

TEST(MixedgaugeScreenTest, ItemsShowTheirStatesAboveTheOverallBar) {
    Terminal t;
    t.run_kestro({"--title", "Install", "--mixedgauge", "Installing", "0", "0", "40", "Fetch", "0",
                  "Build", "-40", "Test", "7", "Blank", "8", "Doc", "something long here", "Ship",
                  ""});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.stdout_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
    // Six items, a prompt: 6 + 6 rows beyond the text, 42 columns (the longest name + 33 made
    // wider for the title's sake by the sizing), at row 4, column 18.
    // clang-format off
    const std::vector<std::string> box = {
        "+---------------Install------------------+",
        "|                                        |",
        "| Fetch                   [ Succeeded  ] |",
        "| Build                   [    40%     ] |",
        "| Test                    [In Progress ] |",
        "|                                        |",
        "| Doc                     [something lo] |",
        "|                                        |",
        "|                                        |",
        "| Installing                             |",
        "|                                        |",
        "|  +-Overall Progress-----------------+  |",
        "|  |                40%               |  |",
        "|  +----------------------------------+  |",
        "+----------------------------------------+",
    };
    // clang-format on
    EXPECT_EQ(area(t, {4, 18}, 15, 42), box) << t.dump();
    // 13 x (40 + 0.5) / 100 of the item's 13 cells, and 34 x 40 / 100 of the overall bar's.
    EXPECT_EQ(reversed_cells(t, 7, 45, 13), 5) << t.dump();
    EXPECT_TRUE(t.cell(7, 49).reverse) << t.dump();
    EXPECT_EQ(reversed_cells(t, 16, 22, 34), 13) << t.dump();
    EXPECT_TRUE(colours_are(t.cell(16, 40), blue, white)) << "overall bar in gauge_color";
    EXPECT_TRUE(colours_are(t.cell(15, 24), blue, white) && t.cell(15, 24).bold)
        << "its label in title_color";
    EXPECT_TRUE(colours_are(t.cell(6, 20), black, white)) << "names in kestro_color";
}

TEST(MixedgaugeScreenTest, EachStatusDigitHasItsWord) {
    Terminal t;
    std::vector<std::string> args = {"--mixedgauge", "", "0", "50", "100"};
    for (int digit = 0; digit <= 9; ++digit) {
        args.push_back("item " + std::to_string(digit));
        args.push_back(std::to_string(digit));
    }
    for (const char* status : {" blank", "Own words", "-100", "-7.5"}) {
        args.push_back("other");
        args.push_back(status);
    }
    t.run_kestro(args);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // 14 items and no prompt: 14 + 4 rows beyond the text, 21 x 50 at row 1, column 14.
    // clang-format off
    const std::vector<std::string> items = {
        "| item 0                          [ Succeeded  ] |",
        "| item 1                          [  Failed    ] |",
        "| item 2                          [  Passed    ] |",
        "| item 3                          [ Completed  ] |",
        "| item 4                          [  Checked   ] |",
        "| item 5                          [   Done     ] |",
        "| item 6                          [  Skipped   ] |",
        "| item 7                          [In Progress ] |",
        "|                                                |",
        "| item 9                          [    N/A     ] |",
        "|                                                |",
        "| other                           [ Own words  ] |",
        "| other                           [   100%     ] |",
        "| other                           [   7.5%     ] |",
    };
    // clang-format on
    EXPECT_EQ(area(t, {3, 14}, 14, 50), items) << t.dump();
    // 100% fills the 13 cells up to the closing bracket, which is drawn over the last one.
    EXPECT_EQ(reversed_cells(t, 15, 49, 12), 12) << t.dump();
    EXPECT_EQ(reversed_cells(t, 16, 49, 13), 1) << "13 x 8 / 100\n" << t.dump();
    EXPECT_TRUE(colours_are(t.cell(16, 60), blue, white)) << "item bars in title_color";
    EXPECT_EQ(t.mode_faults(), "");
}

// A box given fewer rows than its items need draws the items that fit above the overall bar,
// which stays whole; a percentage above 100 fills that bar and no more.
TEST(MixedgaugeScreenTest, ALowBoxKeepsItsItemsAboveTheBar) {
    Terminal t;
    t.run_kestro({"--mixedgauge", "", "8", "40", "250", "first", "0", "second", "1", "third", "2",
                  "fourth", "3"});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // 8 x 40 at row 7, column 19: the bar's frame takes rows 4 to 6 of the box, the items the
    // two rows above it.
    // clang-format off
    const std::vector<std::string> box = {
        "+--------------------------------------+",
        "|                                      |",
        "| first                 [ Succeeded  ] |",
        "| second                [  Failed    ] |",
        "|  +-Overall Progress---------------+  |",
        "|  |              250%              |  |",
        "|  +--------------------------------+  |",
        "+--------------------------------------+",
    };
    // clang-format on
    EXPECT_EQ(area(t, {7, 19}, 8, 40), box) << t.dump();
    EXPECT_EQ(reversed_cells(t, 12, 23, 32), 32) << t.dump();
    EXPECT_FALSE(t.cell(12, 55).reverse) << "the frame is not filled\n" << t.dump();
    EXPECT_EQ(t.mode_faults(), "");
}

} // namespace
