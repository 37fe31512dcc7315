// Hostile and unlucky runs: command lines, files and terminals that once crashed the program, left
// the terminal raw or lost the user's answer. Each ends with the specified message and status and
// the terminal back in its normal mode.
#include "harness/harness.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen_helpers.h"

using harness::ExitStatus;
using harness::Key;
using harness::RunOptions;
using harness::Terminal;

namespace {

struct placement_case {
    const char* name;
    std::string row;
    std::string column;
    std::string message;
};

void PrintTo(const placement_case& c, std::ostream* out) {
    *out << c.name;
}

class OffScreenBoxTest : public testing::TestWithParam<placement_case> {};

// curses keeps window places in short integers; a box past the screen's edge must be refused
// before curses wraps it around and draws outside its memory.
TEST_P(OffScreenBoxTest, EndsWithTheWindowErrorAndARestoredTerminal) {
    const placement_case& c = GetParam();
    Terminal t;
    t.run_kestro({"--begin", c.row, c.column, "--msgbox", "hi", "5", "20"});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.stderr_bytes(), "\n" + c.message + "\n\n");
    EXPECT_EQ(t.mode_faults(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Placements, OffScreenBoxTest,
    testing::Values(placement_case{"FarBelow", "100000", "5",
                                   "Can't make new window at (100000,5), size (5,20)."},
                    placement_case{"FarRight", "5", "100000",
                                   "Can't make new window at (5,100000), size (5,20)."},
                    placement_case{"NearTheLimit", "2147483600", "0",
                                   "Can't make new window at (2147483600,0), size (5,20)."},
                    placement_case{
                        "AtTheLimit", "2147483647", "2147483647",
                        "Can't make new window at (2147483647,2147483647), size (5,20)."},
                    placement_case{"JustBelowTheScreen", "24", "0",
                                   "Can't make new window at (24,0), size (5,20)."}),
    [](const testing::TestParamInfo<placement_case>& info) { return info.param.name; });

// A box whose corner is on the screen keeps working; only its outside cells are lost.
TEST(OffScreenBoxTest, ABoxReachingPastTheBottomStillWorks) {
    Terminal t;
    t.run_kestro({"--begin", "21", "5", "--msgbox", "hi", "5", "20"});
    ASSERT_TRUE(t.wait_for_text("hi")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

} // namespace
